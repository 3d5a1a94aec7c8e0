import { Compartment, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { editorFontStacks } from './theme/tokens';

/** The user's type settings as the editor takes them. */
export interface EditorTypography {
  /** Base font size in px. */
  size: number;
  /** Unitless line height. */
  lineHeight: number;
  /** Text column width in px, or the full width of the editor. */
  column: number | 'full';
  /** "serif", or anything else for sans. */
  family: string;
  compact: boolean;
  listIndent?: 'none' | 'normal' | 'wide';
  listMarkColor?: 'muted' | 'text' | 'accent';
  margins?: 'wide' | 'medium' | 'narrow';
}

export const defaultTypography: Required<EditorTypography> = Object.freeze({
  size: 16,
  lineHeight: 1.65,
  column: 640,
  family: 'sans',
  compact: false,
  listIndent: 'normal',
  listMarkColor: 'muted',
  margins: 'medium',
});

const MARGIN_FACTOR = { wide: 1, medium: 0.5, narrow: 0.25 } as const;
const LIST_INDENT = { none: '0px', normal: '24px', wide: '40px' } as const;
const LIST_MARK_COLOR = { muted: 'var(--text-secondary)', text: 'var(--text)', accent: 'var(--accent)' } as const;

/** The editor element's inline style: the `--p-` variables that the base theme reads. */
export function typographyStyle(typography: EditorTypography = defaultTypography): string {
  const { size, lineHeight, column, family, compact } = typography;
  const listIndent = typography.listIndent ?? defaultTypography.listIndent;
  const listMarkColor = typography.listMarkColor ?? defaultTypography.listMarkColor;
  const margins = typography.margins ?? defaultTypography.margins;
  const serif = family === 'serif';
  const fontSize = (compact ? size * 0.906 : size) * (serif ? 1.0625 : 1);
  const height = compact ? lineHeight * 0.909 : lineHeight;
  const sideInset = Math.round((compact ? 20 : 32) * (MARGIN_FACTOR[margins] ?? MARGIN_FACTOR.medium));
  return [
    `--p-fs: ${fontSize.toFixed(2)}px`,
    `--p-lh: ${height.toFixed(3)}`,
    `--p-col: ${column === 'full' ? 'none' : `${column}px`}`,
    `--p-face: ${serif ? editorFontStacks.serif : editorFontStacks.sans}`,
    `--p-pad-y: ${compact ? 24 : 36}px`,
    `--p-pad-x: ${sideInset}px`,
    `--p-list-indent: ${LIST_INDENT[listIndent] ?? LIST_INDENT.normal}`,
    `--p-list-mark-color: ${LIST_MARK_COLOR[listMarkColor] ?? LIST_MARK_COLOR.muted}`,
  ].join('; ');
}

const typographyCompartment = new Compartment();

const attributesOf = (typography: EditorTypography) => EditorView.editorAttributes.of({ style: typographyStyle(typography) });

/** The type settings on the editor element, in a compartment of their own. */
export function typographyExtension(typography: EditorTypography = defaultTypography): Extension {
  return typographyCompartment.of(attributesOf(typography));
}

/** Swaps the type settings of a running editor; nothing else is rebuilt. */
export function applyTypography(view: EditorView, typography: EditorTypography = defaultTypography): void {
  view.dispatch({ effects: typographyCompartment.reconfigure(attributesOf(typography)) });
}
