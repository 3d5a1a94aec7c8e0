// Writing an appearance record onto an element: the four switch attributes and the editor's inline tokens.
import {
  baseLineHeight,
  defaultEditorPrefs,
  marginScales,
  resolveTheme,
  type AppearanceSettings,
  type ThemeId,
} from './appearance';

export type AppearanceCssVariables = {
  '--editor-font-scale': string;
  '--editor-line-scale': string;
  '--editor-measure': string;
  '--editor-margin-scale': string;
};

/** Rounded to five decimals, halves upwards, in its shortest decimal form. */
function decimal(value: number): string {
  return String(Math.round(value * 1e5) / 1e5);
}

function finiteOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

export function appearanceCssVariables(settings: AppearanceSettings): AppearanceCssVariables {
  const { editor } = settings;
  // The setters do not validate, so a value outside the lists must not end up as "NaN" in the style.
  const fontSize = finiteOr(editor.fontSize, defaultEditorPrefs.fontSize);
  const lineHeight = finiteOr(editor.lineHeight, defaultEditorPrefs.lineHeight);
  const margin = Object.hasOwn(marginScales, editor.margins)
    ? marginScales[editor.margins]
    : marginScales[defaultEditorPrefs.margins];
  const measure =
    editor.columnWidth === 'full'
      ? 'none'
      : `${decimal(finiteOr(editor.columnWidth, defaultEditorPrefs.columnWidth as number) / 16)}rem`;
  return {
    '--editor-font-scale': decimal(fontSize / 16),
    '--editor-line-scale': decimal(lineHeight / baseLineHeight),
    '--editor-measure': measure,
    '--editor-margin-scale': decimal(margin),
  };
}

/** Applies the record to the element and answers the theme it resolved to. */
export function applyAppearance(
  root: HTMLElement,
  settings: AppearanceSettings,
  { prefersDark = false }: { prefersDark?: boolean } = {},
): ThemeId {
  const theme = resolveTheme(settings.theme, prefersDark);
  root.setAttribute('data-theme', theme);
  root.setAttribute('data-accent', settings.accent);
  root.setAttribute('data-density', settings.editor.compact === true ? 'compact' : 'comfortable');
  root.setAttribute('data-typeface', settings.editor.typeface);
  const vars = appearanceCssVariables(settings);
  for (const [name, value] of Object.entries(vars)) root.style.setProperty(name, value);
  return theme;
}
