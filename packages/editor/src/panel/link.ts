/** The link popover's reading of the selection and the change it writes. */
import { EditorSelection, type EditorState, type TransactionSpec } from '@codemirror/state';
import { isInertLinkTarget } from '../paste/inert-links';

export interface LinkTarget {
  text: string;
  url: string;
  from: number;
  to: number;
  /** An existing link is being edited. */
  editing: boolean;
}

const LINK = /\[([^\]]*)\]\(([^)]*)\)/g;
const ADDRESS = /^(?:(?:https?|mailto|tel):|www\.|\/)\S*$/i;

export function linkAtCursor(state: EditorState): LinkTarget {
  const main = state.selection.main;
  const line = state.doc.lineAt(main.from);
  for (const match of line.text.matchAll(LINK)) {
    const from = line.from + match.index;
    const to = from + match[0].length;
    if (main.from >= from && main.to <= to) return { text: match[1]!, url: match[2]!, from, to, editing: true };
  }
  const selected = state.doc.sliceString(main.from, main.to);
  const trimmed = selected.trim();
  let { from, to } = main;
  if (trimmed !== '') {
    from += selected.length - selected.trimStart().length;
    to -= selected.length - selected.trimEnd().length;
  }
  if (trimmed !== '' && ADDRESS.test(trimmed)) return { text: '', url: trimmed, from, to, editing: false };
  return { text: trimmed, url: '', from, to, editing: false };
}

/** The address as a link destination: in angle brackets, escaped, when it holds whitespace or parentheses. */
export function wrapUrl(url: string): string {
  if (url === '' || !/[\s()]/.test(url)) return url;
  return `<${url.replace(/\\/g, '\\\\').replace(/[<>]/g, (c) => `\\${c}`)}>`;
}

export function linkChange(target: LinkTarget, text: string, url: string): TransactionSpec {
  const written = wrapUrl(url);
  const insert = `[${text}](${written})`;
  const cursor = url === '' ? target.from + insert.length - 1 : target.from + insert.length;
  return {
    changes: { from: target.from, to: target.to, insert },
    selection: EditorSelection.cursor(cursor),
    userEvent: 'input.format',
    scrollIntoView: true,
  };
}

/** The editor's own rule for a link it will follow when clicked: anything but script and inline-data addresses. */
export const editorLinkOpens = (url: string): boolean => !isInertLinkTarget(url);
