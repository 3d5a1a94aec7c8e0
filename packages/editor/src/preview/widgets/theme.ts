import { EditorView } from '@codemirror/view';
import { editorFontStacks as fonts } from '../../theme/tokens';

/** The looks of the table view, the remote-image placeholder, the player's seek bar and the front matter block. */
export const previewExtrasTheme = EditorView.baseTheme({
  '.cm-p-tableview': { margin: '8px 0', overflowX: 'auto', cursor: 'text' },
  '.cm-p-tableview table': {
    borderCollapse: 'separate',
    borderSpacing: '0',
    border: '1px solid var(--line)',
    borderRadius: '12px',
    overflow: 'hidden',
    fontSize: '0.92em',
    lineHeight: '1.5',
  },
  '.cm-p-tableview th, .cm-p-tableview td': {
    padding: '6px 12px',
    borderRight: '1px solid var(--line)',
    borderBottom: '1px solid var(--line)',
    verticalAlign: 'top',
    textAlign: 'left',
  },
  '.cm-p-tableview th': { background: 'var(--surface)', fontWeight: '600' },
  '.cm-p-tableview tr > :last-child': { borderRight: 'none' },
  '.cm-p-tableview tbody tr:last-child > *, .cm-p-tableview thead:last-child tr > *': { borderBottom: 'none' },
  '.cm-p-audio__track, .cm-p-audio__fill': { display: 'block' },
  '.cm-p-image-remote': {
    display: 'inline-flex',
    flexDirection: 'column',
    gap: '2px',
    maxWidth: '100%',
    padding: '12px 14px',
    margin: '8px 0',
    borderRadius: '12px',
    border: '1px dashed var(--line)',
    background: 'var(--surface)',
    verticalAlign: 'top',
  },
  '.cm-p-image-remote__label': { fontSize: '13px', color: 'var(--text-secondary)' },
  '.cm-p-image-remote__url': {
    fontFamily: fonts.mono,
    fontSize: '11px',
    color: 'var(--text-tertiary)',
    overflowWrap: 'anywhere',
  },
  '.cm-line.cm-p-frontmatter': {
    fontFamily: fonts.mono,
    fontSize: '0.78em',
    lineHeight: '1.7',
    color: 'var(--text-tertiary)',
    background: 'var(--surface)',
    paddingLeft: '12px',
    paddingRight: '12px',
  },
  '.cm-line.cm-p-frontmatter-first': { borderTopLeftRadius: '10px', borderTopRightRadius: '10px', paddingTop: '6px' },
  '.cm-line.cm-p-frontmatter-last': { borderBottomLeftRadius: '10px', borderBottomRightRadius: '10px', paddingBottom: '6px', marginBottom: '8px' },
});
