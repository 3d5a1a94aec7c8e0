import { EditorView } from '@codemirror/view';
import { editorFontStacks as fonts, headingScale } from './tokens';
import { widgetTheme } from './widget-theme';

const mono = fonts.mono;

function headingClasses(): Record<string, Record<string, string | number>> {
  const out: Record<string, Record<string, string | number>> = {};
  headingScale.forEach((level, index) => {
    out[`.cm-p-h${index + 1}`] = {
      fontSize: `calc(var(--p-fs) * ${level.size})`,
      fontWeight: level.weight,
      letterSpacing: level.letterSpacing,
      lineHeight: level.lineHeight,
      color: 'var(--text)',
    };
  });
  return out;
}

/** The editor element, its content column and the classes of the live preview. */
const coreTheme = EditorView.baseTheme({
  '&': {
    '--p-fs': '16px',
    '--p-lh': '1.65',
    '--p-col': '640px',
    '--p-face': fonts.sans,
    '--p-pad-y': '36px',
    '--p-pad-x': '32px',
    '--p-callout-inset': '24px',
    '--p-list-indent': '24px',
    '--p-list-mark-color': 'var(--text-secondary)',
    backgroundColor: 'var(--bg)',
    color: 'var(--text)',
    fontFamily: 'var(--p-face)',
    fontSize: 'var(--p-fs)',
    lineHeight: 'var(--p-lh)',
  },
  '&.cm-focused': { outline: 'none' },
  '.cm-scroller': { fontFamily: 'inherit', lineHeight: 'inherit', overflowX: 'hidden', outline: 'none' },
  '.cm-scroller:focus-visible': { outline: '2px solid var(--accent)', outlineOffset: '-2px' },
  '.cm-content': {
    maxWidth: 'var(--p-col)',
    margin: '0 auto',
    padding: 'var(--p-pad-y) var(--p-pad-x) 40vh var(--p-pad-x)',
    caretColor: 'var(--accent)',
  },
  '.cm-line': { padding: '0', margin: '0' },
  '.cm-gutters': { display: 'none' },
  '.cm-placeholder': { color: 'var(--text-disabled)' },
  '.cm-cursor, .cm-dropCursor': { borderLeft: '2px solid var(--accent)' },
  '.cm-content.cm-p-raw': { fontFamily: mono, fontSize: '0.9em' },

  '.cm-selectionBackground, &.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground': {
    background: 'var(--accent-soft)',
  },
  '.cm-content ::selection': { background: 'var(--accent-soft)' },
  '.cm-selectionMatch': { backgroundColor: 'var(--surface)' },
  '.cm-searchMatch': { backgroundColor: 'var(--accent-soft)' },
  '.cm-searchMatch.cm-searchMatch-selected': { backgroundColor: 'var(--accent-soft)', outline: '1px solid var(--accent)' },

  '.cm-tooltip.cm-tooltip-autocomplete': {
    background: 'var(--bg)',
    border: '1px solid var(--line)',
    borderRadius: '12px',
    fontFamily: 'var(--p-face)',
    overflow: 'hidden',
  },
  '.cm-tooltip.cm-tooltip-autocomplete > ul > li': { padding: '6px 12px' },
  '.cm-tooltip.cm-tooltip-autocomplete > ul > li[aria-selected]': {
    background: 'var(--accent-soft)',
    color: 'var(--accent-on-soft, var(--text))',
  },
  '.cm-completionDetail': { fontFamily: mono, fontSize: '11px', color: 'var(--text-tertiary)', marginLeft: '8px', fontStyle: 'normal' },

  '@keyframes cm-p-fade-in': { from: { opacity: '0' }, to: { opacity: '1' } },
  '.cm-p-mark': {
    color: 'var(--text-disabled)',
    opacity: '0',
    transition: 'opacity 160ms ease-out',
    fontWeight: 'inherit',
    fontStyle: 'inherit',
  },
  '.cm-p-mark.cm-p-mark-on, .cm-p-mark-on': { opacity: '1', animation: 'cm-p-fade-in 160ms ease-out' },
  ...headingClasses(),
  '.cm-p-strong': { fontWeight: '700' },
  '.cm-p-em': { fontStyle: 'italic' },
  '.cm-p-strike': { textDecoration: 'line-through', textDecorationColor: 'var(--text-tertiary)' },
  '.cm-p-highlight': { background: 'var(--mark-bg)', color: 'var(--text)', borderRadius: '4px' },
  '.cm-p-inline-code': { fontFamily: mono, fontSize: '0.87em', background: 'var(--surface)', borderRadius: '6px' },
  '.cm-p-link, .cm-p-wiki': {
    color: 'var(--accent)',
    textDecoration: 'underline dashed',
    textDecorationThickness: '1px',
    textUnderlineOffset: '3px',
    cursor: 'pointer',
  },
  '.cm-p-wiki.cm-p-wiki-dangling': { opacity: '0.5' },
  '.cm-p-url': { fontFamily: mono, fontSize: '0.8em', color: 'var(--text-tertiary)' },
  '.cm-p-tag': { color: 'var(--accent)', background: 'none', cursor: 'pointer', textDecoration: 'none' },
  '.cm-p-tag-hash': { opacity: '0.6' },
  '.cm-p-footnote': { color: 'var(--accent)', fontSize: '0.8em', verticalAlign: 'super', lineHeight: '0' },
  '.cm-p-footnote-def': { color: 'var(--text-secondary)', fontSize: '0.9em' },
  '.cm-p-small': { fontSize: '0.8125em', color: 'var(--text-secondary)' },
  '.cm-p-sup': { verticalAlign: 'super', fontSize: '0.7em', lineHeight: '0' },
  '.cm-p-sub': { verticalAlign: 'sub', fontSize: '0.7em', lineHeight: '0' },
  '.cm-p-u': { textDecoration: 'underline', textUnderlineOffset: '0.18em' },
  '.cm-p-code': {
    fontFamily: mono,
    fontSize: '0.78em',
    lineHeight: '1.7',
    background: 'var(--surface)',
    paddingLeft: '14px',
    paddingRight: '14px',
  },
  '.cm-p-code.cm-p-code-first': { paddingTop: '10px', borderTopLeftRadius: '12px', borderTopRightRadius: '12px' },
  '.cm-p-code.cm-p-code-last': { paddingBottom: '10px', borderBottomLeftRadius: '12px', borderBottomRightRadius: '12px' },
  '.cm-p-code-info': { color: 'var(--text-tertiary)' },
  '.cm-p-quote': {
    borderLeft: '2.5px solid var(--text-disabled)',
    paddingLeft: '16px',
    fontStyle: 'italic',
    color: 'var(--text-secondary)',
  },
  '.cm-p-callout': {
    paddingLeft: 'var(--p-callout-inset)',
    paddingRight: 'var(--p-callout-inset)',
    background: 'var(--surface-alt)',
    color: 'var(--text)',
    fontStyle: 'normal',
  },
  // One box over all the callout's lines: only its outer corners are rounded.
  '.cm-p-callout.cm-p-callout-first': { paddingTop: '10px', borderTopLeftRadius: 'var(--r-card)', borderTopRightRadius: 'var(--r-card)' },
  '.cm-p-callout.cm-p-callout-last': { paddingBottom: '10px', borderBottomLeftRadius: 'var(--r-card)', borderBottomRightRadius: 'var(--r-card)' },
  '.cm-p-callout-mark *': { color: 'inherit' },
  '.cm-p-quote-author': { fontSize: '0.875em', color: 'var(--text-tertiary)', fontStyle: 'normal' },
  '.cm-p-summary': { fontWeight: '600' },
  '.cm-line.cm-p-collapsed, .cm-p-collapsed': { display: 'none' },
  '.cm-p-hr': {
    backgroundImage: 'linear-gradient(var(--line), var(--line))',
    backgroundSize: '100% 1px',
    backgroundPosition: 'center',
    backgroundRepeat: 'no-repeat',
  },
  '.cm-p-list': { paddingLeft: 'var(--p-list-indent)' },
  '.cm-p-list-mark': { color: 'var(--p-list-mark-color)' },
  '.cm-p-table': {
    fontFamily: mono,
    fontSize: '0.8em',
    lineHeight: '2',
    fontVariantNumeric: 'tabular-nums',
    borderLeft: '1px solid var(--line)',
    borderRight: '1px solid var(--line)',
    borderBottom: '1px solid var(--line)',
    paddingLeft: '10px',
    paddingRight: '10px',
  },
  '.cm-p-table.cm-p-table-head': {
    background: 'var(--surface)',
    fontWeight: '600',
    borderTop: '1px solid var(--line)',
    borderTopLeftRadius: '12px',
    borderTopRightRadius: '12px',
  },
  '.cm-p-table.cm-p-table-last': { borderBottomLeftRadius: '12px', borderBottomRightRadius: '12px' },
  '.cm-p-table-delim': { color: 'var(--line)' },
  '.cm-line.cm-p-table-rule, .cm-p-table-rule': { display: 'none' },
  '.cm-p-table-cell': { paddingLeft: '10px', paddingRight: '10px', borderRight: '1px solid var(--line)' },
  '.cm-p-table-cell-raw': { paddingLeft: '4px', paddingRight: '4px' },
  '.cm-p-task-done': {
    color: 'var(--text-secondary)',
    textDecoration: 'line-through',
    textDecorationColor: 'var(--text-tertiary)',
    transition: 'color 200ms',
  },
  '.cm-p-math': { color: 'var(--text)' },
  '.cm-p-math .katex-error': { color: 'var(--danger, var(--accent))' },
  '.cm-p-math-block': { display: 'block', margin: '10px 0', textAlign: 'center' },
  '.cm-p-math-src': { fontFamily: mono, fontSize: '0.9em', color: 'var(--text-secondary)' },

  '@media (prefers-reduced-motion: reduce)': {
    '.cm-p-mark, .cm-p-mark-on, .cm-p-task-done': { transition: 'none', animation: 'none' },
  },
});

/** The editor's base theme (any other theme overrides it); colours come from the page's design tokens. */
export const editorBaseTheme = [coreTheme, widgetTheme];
