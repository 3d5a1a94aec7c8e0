import {
  createContext,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import {
  defaultAppearance,
  resolveTheme,
  sanitizeAppearance,
  clampPaneWidth,
  type AccentId,
  type AppearanceSettings,
  type EditorPrefs,
  type PaneWidths,
  type ThemeId,
  type ThemePreference,
} from './appearance';
import { applyAppearance } from './apply';
import { loadAppearance, saveAppearance, type AppearanceStorage } from './storage';
import { useMediaQuery } from './useMediaQuery';

export interface ThemeContextValue {
  /** The stored preference: "system" or a theme id. */
  preference: ThemePreference;
  /** The theme actually applied. */
  theme: ThemeId;
  accent: AccentId;
  editor: EditorPrefs;
  panes: PaneWidths;
  prefersDark: boolean;
  prefersReducedMotion: boolean;
  setTheme(preference: ThemePreference): void;
  setAccent(accent: AccentId): void;
  setEditor(partial: Partial<EditorPrefs>): void;
  setPanes(partial: Partial<PaneWidths>): void;
  reset(): void;
}

export interface ThemeProviderProps {
  children?: ReactNode;
  /** Starting record instead of the stored one (taken as it is). */
  initial?: AppearanceSettings;
  /** Element that receives the attributes; the document's root when absent, nothing when null. */
  rootElement?: HTMLElement | null;
  /** Save every record (default true). */
  persist?: boolean;
  storage?: AppearanceStorage;
}

const ThemeContext = createContext<ThemeContextValue | null>(null);

/** How long the crossfade attribute stays on after a change. */
export const crossfadeMs = 200;
const crossfadeAttribute = 'data-theme-crossfade';

// Apply before the browser paints so the first visible frame already carries the theme.
const useApplyEffect = typeof document === 'undefined' ? useEffect : useLayoutEffect;

interface Applied {
  target: HTMLElement;
  record: AppearanceSettings;
  prefersDark: boolean;
  prefersReducedMotion: boolean;
}

export function ThemeProvider({ children, initial, rootElement, persist = true, storage }: ThemeProviderProps) {
  const [record, setRecord] = useState<AppearanceSettings>(() => initial ?? loadAppearance(storage));
  const prefersDark = useMediaQuery('(prefers-color-scheme: dark)');
  const prefersReducedMotion = useMediaQuery('(prefers-reduced-motion: reduce)');

  const target =
    rootElement !== undefined ? rootElement : typeof document === 'undefined' ? null : document.documentElement;

  const applied = useRef<Applied | null>(null);
  const crossfade = useRef<{ timer: ReturnType<typeof setTimeout>; element: HTMLElement } | null>(null);

  const endCrossfade = () => {
    const pending = crossfade.current;
    if (!pending) return;
    clearTimeout(pending.timer);
    pending.element.removeAttribute(crossfadeAttribute);
    crossfade.current = null;
  };

  useApplyEffect(() => {
    if (!target) return;
    const last = applied.current;
    const unchanged =
      last !== null &&
      last.target === target &&
      last.record === record &&
      last.prefersDark === prefersDark &&
      last.prefersReducedMotion === prefersReducedMotion;
    // The first application has no crossfade; a repeated run with the same inputs (a remount in
    // development) is not a change either.
    if (last !== null && !unchanged && !prefersReducedMotion) {
      endCrossfade();
      target.setAttribute(crossfadeAttribute, '');
      const timer = setTimeout(() => {
        target.removeAttribute(crossfadeAttribute);
        crossfade.current = null;
      }, crossfadeMs);
      crossfade.current = { timer, element: target };
    }
    applyAppearance(target, record, { prefersDark });
    applied.current = { target, record, prefersDark, prefersReducedMotion };
  }, [target, record, prefersDark, prefersReducedMotion]);

  useEffect(() => endCrossfade, []);

  const persistRef = useRef({ persist, storage });
  persistRef.current = { persist, storage };
  useEffect(() => {
    const { persist: save, storage: store } = persistRef.current;
    if (save) saveAppearance(record, store);
  }, [record]);

  const setters = useMemo(
    () => ({
      setTheme: (preference: ThemePreference) => setRecord((r) => ({ ...r, theme: preference })),
      setAccent: (accent: AccentId) => setRecord((r) => ({ ...r, accent })),
      setEditor: (partial: Partial<EditorPrefs>) => setRecord((r) => ({ ...r, editor: { ...r.editor, ...partial } })),
      setPanes: (partial: Partial<PaneWidths>) =>
        setRecord((r) => {
          let panes = r.panes;
          for (const key of ['library', 'list'] as const) {
            const value = partial[key];
            if (value === undefined) continue;
            const width = clampPaneWidth(key, value);
            if (width !== panes[key]) panes = { ...panes, [key]: width };
          }
          return panes === r.panes ? r : { ...r, panes };
        }),
      reset: () => setRecord(sanitizeAppearance(defaultAppearance)),
    }),
    [],
  );

  const value = useMemo<ThemeContextValue>(
    () => ({
      preference: record.theme,
      theme: resolveTheme(record.theme, prefersDark),
      accent: record.accent,
      editor: record.editor,
      panes: record.panes,
      prefersDark,
      prefersReducedMotion,
      ...setters,
    }),
    [record, prefersDark, prefersReducedMotion, setters],
  );

  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeContextValue {
  const value = useContext(ThemeContext);
  if (!value) throw new Error('useTheme() требует <ThemeProvider>');
  return value;
}
