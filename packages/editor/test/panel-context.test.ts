import { ensureSyntaxTree } from '@codemirror/language';
import { EditorSelection, EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { noteEditorExtensions } from '../src/extensions';
import { blockStyleAt, cursorContext, detailsIndex, inlineMarksAt, listKindAt } from '../src/panel';
import { parse } from './commands/fixture';

/** A state of the note editor on the marked text ("⸱" the cursor), parsed through, with or without the details index. */
function stateOf(marked: string, indexed = true): EditorState {
  const { doc, selection } = parse(marked);
  const state = EditorState.create({ doc, selection, extensions: [noteEditorExtensions(), indexed ? detailsIndex : []] });
  ensureSyntaxTree(state, state.doc.length, 5000);
  return state;
}

const on = (marks: ReturnType<typeof inlineMarksAt>) =>
  Object.entries(marks)
    .filter(([, value]) => value)
    .map(([name]) => name)
    .join(' ');

describe('cursor context of the panel', () => {
  it.each([
    ['a plain ⸱paragraph', 'text', 'none', ''],
    ['# Head⸱ing', 'h1', 'none', ''],
    ['###### six⸱', 'h6', 'none', ''],
    ['####### seven⸱', 'text', 'none', ''],
    ['> quo⸱ted', 'quote', 'none', ''],
    ['> [!tip] call⸱out', 'callout', 'none', ''],
    ['  <small>fine ⸱print</small>', 'small', 'none', ''],
    ['```\nco⸱de\n```', 'code', 'none', ''],
    ['    inden⸱ted code', 'code', 'none', ''],
    ['- bul⸱let', 'text', 'bullet', ''],
    ['+ plus⸱', 'text', 'bullet', ''],
    ['3) or⸱dered', 'text', 'ordered', ''],
    ['- [x] do⸱ne', 'text', 'task', ''],
    ['* [ ] open⸱', 'text', 'task', ''],
    ['<details>\n<summary>S</summary>\n\nin⸱side\n</details>', 'text', 'details', ''],
    ['<details>\nx\n</details>\naf⸱ter', 'text', 'none', ''],
    ['**a *⸱b* c**', 'text', 'none', 'bold'],
    ['*a ⸱b*', 'text', 'none', 'italic'],
    ['x <u>und⸱er</u> ~~st~~', 'text', 'none', 'underline'],
    ['~~gone⸱~~ ==lit==', 'text', 'none', 'strike'],
    ['==lit⸱== `code`', 'text', 'none', 'highlight'],
    ['`co⸱de`', 'text', 'none', 'code'],
    ['**bold**⸱ after', 'text', 'none', ''],
    ['- **item ⸱bold**', 'text', 'bullet', 'bold'],
  ])('%j: %s, %s, [%s]', (marked, style, list, marks) => {
    const state = stateOf(marked);
    expect(blockStyleAt(state)).toBe(style);
    expect(listKindAt(state)).toBe(list);
    expect(listKindAt(stateOf(marked, false))).toBe(list);
    expect(on(inlineMarksAt(state))).toBe(marks);
  });

  it('reads the table at the cursor and whether text is selected; no view gives the empty context', () => {
    const state = stateOf('| a | b |\n|---|---|\n| 1 | ⸱2 |');
    const context = cursorContext(state);
    expect(context.table?.rows).toEqual([
      ['a', 'b'],
      ['1', '2'],
    ]);
    expect(context.selection).toBe(false);
    expect(cursorContext(state.update({ selection: EditorSelection.range(0, 3) }).state).selection).toBe(true);
    expect(cursorContext(null)).toMatchObject({ blockStyle: 'text', listKind: 'none', table: null, selection: false });
  });

  it('keeps the details index up to date through edits that open, close, join and remove details lines', () => {
    let state = stateOf('intro\n\ntext⸱\n\nmore');
    const at = (text: string) => state.doc.toString().indexOf(text);
    const edit = (from: number, to: number, insert: string) => {
      state = state.update({ changes: { from, to, insert } }).state;
    };
    expect(listKindAt(state, at('more'))).toBe('none');
    edit(0, 0, '<details>\n');
    expect(listKindAt(state, at('text'))).toBe('details');
    expect(listKindAt(state, at('more'))).toBe('details');
    edit(at('more'), at('more'), '</details>\n');
    expect(listKindAt(state, at('more'))).toBe('none');
    expect(listKindAt(state, at('text'))).toBe('details');
    // The closing line typed over: "</details>" becomes "x</details>", which closes nothing.
    edit(at('</details>'), at('</details>'), 'x');
    expect(listKindAt(state, at('more'))).toBe('details');
    // The opening line removed with its line break.
    edit(0, '<details>\n'.length, '');
    expect(listKindAt(state, at('text'))).toBe('none');
    // A whole replacement of the text.
    edit(0, state.doc.length, 'a\n<details>\nb\n</details>\nc');
    expect([at('a'), at('b'), at('c')].map((pos) => listKindAt(state, pos))).toEqual(['none', 'details', 'none']);
    // Every reading agrees with a fresh index of the same text.
    const fresh = EditorState.create({ doc: state.doc.toString(), extensions: detailsIndex });
    expect(state.field(detailsIndex)).toEqual(fresh.field(detailsIndex));
  });
});
