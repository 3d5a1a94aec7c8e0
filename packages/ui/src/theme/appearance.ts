// The appearance record: what it holds, its defaults, and how a stored copy is read back safely.

export const themeIds = ['paper', 'graphite', 'ink'] as const;
export type ThemeId = (typeof themeIds)[number];

export const themePreferences = ['system', ...themeIds] as const;
export type ThemePreference = (typeof themePreferences)[number];

export const accentIds = ['garnet', 'blueberry', 'slate'] as const;
export type AccentId = (typeof accentIds)[number];

/** Ids of earlier releases, mapped when a stored record is read; never written. */
export const legacyThemes: Readonly<Record<string, ThemePreference>> = { tovelo: 'paper' };
export const legacyAccents: Readonly<Record<string, AccentId>> = {
  granite: 'slate',
  clay: 'garnet',
  dusk: 'blueberry',
  heather: 'blueberry',
  pine: 'garnet',
  forest: 'garnet',
  gold: 'garnet',
};

export const editorFontSizes = [14, 15, 16, 18, 20] as const;
export type EditorFontSize = (typeof editorFontSizes)[number];
export const editorLineHeights = [1.45, 1.65, 1.85] as const;
export type EditorLineHeight = (typeof editorLineHeights)[number];
export const editorColumnWidths = [640, 720, 'full'] as const;
export type EditorColumnWidth = (typeof editorColumnWidths)[number];
export const editorMargins = ['wide', 'medium', 'narrow'] as const;
export type EditorMargins = (typeof editorMargins)[number];
export const marginScales: Readonly<Record<EditorMargins, number>> = { wide: 1, medium: 0.5, narrow: 0.25 };
export const baseLineHeight = 1.65;
export const panelPlacements = ['bottom', 'top', 'floating'] as const;
export type PanelPlacement = (typeof panelPlacements)[number];

export const listMarkers = ['-', '*', '+'] as const;
export type ListMarker = (typeof listMarkers)[number];
export const listMarkColors = ['muted', 'text', 'accent'] as const;
export type ListMarkColor = (typeof listMarkColors)[number];
export const listIndents = ['none', 'normal', 'wide'] as const;
export type ListIndent = (typeof listIndents)[number];

/** Where the floating formatting panel sits: the nearer edges of the editor area and the distances from them. */
export interface PanelSpot {
  side: 'start' | 'end';
  block: 'start' | 'end';
  inline: number;
  offset: number;
}

export interface EditorPrefs {
  fontSize: EditorFontSize;
  lineHeight: EditorLineHeight;
  columnWidth: EditorColumnWidth;
  margins: EditorMargins;
  typeface: 'sans' | 'serif';
  compact: boolean;
  typewriter: boolean;
  moveDone: boolean;
  spellcheck: boolean;
  listMarker: ListMarker;
  listMarkColor: ListMarkColor;
  listIndent: ListIndent;
  mode: 'simple' | 'pro';
  panelPlacement: PanelPlacement;
  panelSpot: PanelSpot | null;
}

export interface PaneWidths {
  library: number;
  list: number;
}

export interface AppearanceSettings {
  theme: ThemePreference;
  accent: AccentId;
  editor: EditorPrefs;
  panes: PaneWidths;
}

export const paneBounds: Readonly<Record<keyof PaneWidths, { min: number; max: number }>> = {
  library: { min: 160, max: 420 },
  list: { min: 200, max: 560 },
};

export const defaultPanes: Readonly<PaneWidths> = Object.freeze({ library: 224, list: 288 });

export const defaultEditorPrefs: Readonly<EditorPrefs> = Object.freeze({
  fontSize: 16,
  lineHeight: 1.65,
  columnWidth: 640,
  margins: 'medium',
  typeface: 'sans',
  compact: false,
  typewriter: false,
  moveDone: false,
  spellcheck: false,
  listMarker: '-',
  listMarkColor: 'muted',
  listIndent: 'normal',
  mode: 'simple',
  panelPlacement: 'bottom',
  panelSpot: null,
});

export const defaultAppearance: Readonly<AppearanceSettings> = Object.freeze({
  theme: 'system',
  accent: 'garnet',
  editor: defaultEditorPrefs,
  panes: defaultPanes,
});

/** The theme actually applied for a preference. */
export function resolveTheme(preference: ThemePreference | string, prefersDark: boolean): ThemeId {
  if (preference !== 'system') return preference as ThemeId;
  return prefersDark ? 'graphite' : 'paper';
}

type Loose = Record<string, unknown>;

function asRecord(raw: unknown): Loose {
  return typeof raw === 'object' && raw !== null ? (raw as Loose) : {};
}

/** The value when it is strictly one of the listed ones, else the fallback. */
function oneOf<T>(list: readonly T[], value: unknown, fallback: T): T {
  return list.includes(value as T) ? (value as T) : fallback;
}

function mapLegacy(value: unknown, legacy: Readonly<Record<string, string>>): unknown {
  return typeof value === 'string' && Object.hasOwn(legacy, value) ? legacy[value] : value;
}

function clampPane(value: number, bounds: { min: number; max: number }): number {
  return Math.min(bounds.max, Math.max(bounds.min, Math.round(value)));
}

export function clampPanes(raw: unknown): PaneWidths {
  const r = asRecord(raw);
  const pane = (key: keyof PaneWidths): number => {
    const v = r[key];
    return typeof v === 'number' && Number.isFinite(v) ? clampPane(v, paneBounds[key]) : defaultPanes[key];
  };
  return { library: pane('library'), list: pane('list') };
}

/** Rounds and clamps one pane width the way a setter stores it. */
export function clampPaneWidth(key: keyof PaneWidths, value: number): number {
  return clampPane(value, paneBounds[key]);
}

export function sanitizePanelSpot(raw: unknown): PanelSpot | null {
  if (typeof raw !== 'object' || raw === null) return null;
  const r = raw as Loose;
  const edge = (v: unknown) => v === 'start' || v === 'end';
  const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
  if (!edge(r.side) || !edge(r.block) || !finite(r.inline) || !finite(r.offset)) return null;
  return {
    side: r.side as PanelSpot['side'],
    block: r.block as PanelSpot['block'],
    inline: Math.max(0, r.inline),
    offset: Math.max(0, r.offset),
  };
}

function sanitizeEditor(raw: unknown): EditorPrefs {
  const e = asRecord(raw);
  const d = defaultEditorPrefs;
  return {
    fontSize: oneOf(editorFontSizes, e.fontSize, d.fontSize),
    lineHeight: oneOf(editorLineHeights, e.lineHeight, d.lineHeight),
    columnWidth: oneOf(editorColumnWidths, e.columnWidth, d.columnWidth),
    margins: oneOf(editorMargins, e.margins, d.margins),
    typeface: e.typeface === 'serif' ? 'serif' : 'sans',
    compact: e.compact === true,
    typewriter: e.typewriter === true,
    moveDone: e.moveDone === true,
    spellcheck: e.spellcheck === true,
    listMarker: oneOf(listMarkers, e.listMarker, d.listMarker),
    listMarkColor: oneOf(listMarkColors, e.listMarkColor, d.listMarkColor),
    listIndent: oneOf(listIndents, e.listIndent, d.listIndent),
    mode: e.mode === 'pro' ? 'pro' : 'simple',
    panelPlacement: oneOf(panelPlacements, e.panelPlacement, d.panelPlacement),
    panelSpot: sanitizePanelSpot(e.panelSpot),
  };
}

/** Reads any value as an appearance record, field by field; whatever is wrong takes its default. */
export function sanitizeAppearance(raw: unknown): AppearanceSettings {
  if (typeof raw !== 'object' || raw === null) {
    return { ...defaultAppearance, editor: { ...defaultEditorPrefs }, panes: { ...defaultPanes } };
  }
  const r = raw as Loose;
  return {
    theme: oneOf(themePreferences, mapLegacy(r.theme, legacyThemes), 'system'),
    accent: oneOf(accentIds, mapLegacy(r.accent, legacyAccents), 'garnet'),
    editor: sanitizeEditor(r.editor),
    panes: clampPanes(r.panes),
  };
}
