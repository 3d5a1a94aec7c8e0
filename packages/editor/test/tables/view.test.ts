import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { noteEditorExtensions } from '../../src/extensions';
import { setRawMode } from '../../src/preview';
import { findTableSpans, parseCellInline, tableSpans } from '../../src/tables';
import { editorOn } from '../commands/fixture';

const T = (a: string) => `| ${a} | b |\n|---|---|\n| 1 | 2 |`;

function spansOf(state: EditorState): string[] {
  return state.field(tableSpans).spans.map((s) => state.doc.sliceString(s.from, s.to).split('\n')[0]!);
}

describe('table spans', () => {
  it('counts runs with a matching delimiter row, outside code', () => {
    const doc = `${T('x')}\n\n| a | b |\n|---|\n\n\`\`\`\n${T('code')}\n\`\`\`\n\ntext`;
    const state = EditorState.create({ doc, extensions: noteEditorExtensions() });
    expect(findTableSpans(state.doc, 1, state.doc.lines)).toHaveLength(2);
    expect(spansOf(state)).toEqual(['| x | b |']);
  });

  it('are found with their exact bounds in a range of lines that starts inside the text', () => {
    const doc = `intro\n${T('a')}\n\n${T('b')}`;
    const state = EditorState.create({ doc });
    const texts = (first: number, last: number) => findTableSpans(state.doc, first, last).map((s) => state.doc.sliceString(s.from, s.to));
    expect(texts(1, state.doc.lines)).toEqual([T('a'), T('b')]);
    expect(texts(6, 8)).toEqual([T('b')]);
    // Cut below its head, a table's rest has no delimiter row under its first line.
    expect(texts(3, 4)).toEqual([]);
  });

  it('stay right after edits in, around and between tables, as a fresh scan finds them', () => {
    const editor = editorOn(`${T('one')}\n\nmiddle\n\n${T('two')}\n\nend`);
    const { view } = editor;
    const edits: [string, () => { from: number; to?: number; insert: string }][] = [
      ['typing in a far paragraph', () => ({ from: view.state.doc.length, insert: ' more' })],
      ['typing into a cell', () => ({ from: 2, insert: 'x' })],
      ['breaking a delimiter row', () => ({ from: view.state.doc.line(2).from, to: view.state.doc.line(2).from + 1, insert: '' })],
      ['mending it again', () => ({ from: view.state.doc.line(2).from, insert: '|' })],
      ['joining the middle into a table', () => ({ from: view.state.doc.line(5).from, to: view.state.doc.line(5).to, insert: '| 3 | 4 |' })],
      ['deleting a whole table', () => ({ from: view.state.doc.line(7).from, to: view.state.doc.line(9).to, insert: '' })],
    ];
    for (const [name, change] of edits) {
      view.dispatch({ changes: change() });
      const fresh = EditorState.create({ doc: view.state.doc, extensions: noteEditorExtensions() });
      expect(spansOf(view.state), name).toEqual(spansOf(fresh));
    }
    view.destroy();
  });

  it('render as views except the touched one, keep the DOM of the others, and vanish in raw mode', () => {
    const editor = editorOn(`${T('one')}\n\n${T('two')}\n\n${T('three')}\n\nend`);
    const { view } = editor;
    view.dispatch({ selection: { anchor: view.state.doc.length } });
    const views = () => [...view.contentDOM.querySelectorAll('.cm-p-tableview')];
    expect(views()).toHaveLength(3);
    const third = views()[2];
    view.dispatch({ selection: { anchor: 3 } });
    expect(views()).toHaveLength(2);
    view.dispatch({ selection: { anchor: view.state.doc.line(5).from + 3 } });
    expect(views()).toHaveLength(2);
    expect(views()[1]).toBe(third);
    expect(view.contentDOM.querySelector('.cm-p-tableview th')?.textContent).toBe('one');
    view.dispatch({ effects: setRawMode.of(true) });
    expect(views()).toHaveLength(0);
    view.dispatch({ effects: setRawMode.of(false) });
    expect(views()).toHaveLength(2);
    view.destroy();
  });
});

describe('cell inline', () => {
  it.each([
    ['**bold** rest', [{ text: 'bold', bold: true }, { text: ' rest' }]],
    ['snake_case_name', [{ text: 'snake_case_name' }]],
    ['a * b', [{ text: 'a * b' }]],
    ['[[Note|alias]]', [{ text: 'alias', link: true }]],
    ['up<br/>down', [{ text: 'up' }, { text: '', br: true }, { text: 'down' }]],
    ['`a|b` \\*x\\*', [{ text: 'a|b', code: true }, { text: ' *x*' }]],
    ['[see *here*](u.md)', [{ text: 'see ', link: true }, { text: 'here', italic: true, link: true }]],
  ])('%s', (text, segments) => {
    expect(parseCellInline(text)).toEqual(segments);
  });
});
