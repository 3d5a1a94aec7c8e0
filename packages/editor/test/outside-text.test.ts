import { ChangeSet, EditorSelection, EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { outsideChanges } from '../src/outside-text';

/** Applies the changes to the text and maps a caret through them. */
function take(before: string, after: string, caret: number) {
  const set = ChangeSet.of(outsideChanges(before, after), before.length);
  const state = EditorState.create({ doc: before, selection: EditorSelection.cursor(caret) });
  const next = state.update({ changes: set }).state;
  return { text: next.doc.toString(), caret: next.selection.main.head, changes: outsideChanges(before, after) };
}

describe('a text written elsewhere, taken into the editor', () => {
  it.each([
    // [case, before, after, caret before (the marker's place), caret after]
    ['a line appended at the end', 'first|\nsecond', 'first|\nsecond\nthird'],
    ['a link rewritten on the caret line, after the caret', 'see |[[Журнал/Погода]] now', 'see |[[Дневник/Погода]] now'],
    ['a link rewritten on the caret line, before the caret', '[[Журнал/Погода]] see| now', '[[Дневник/Погода]] see| now'],
    ['changes above and below the caret', 'top\nmiddle| line\nbottom', 'new top\nmiddle| line\nbottom\nend'],
    ['a tag renamed on two lines around the caret', '#a one\nx|y\n#a two', '#b one\nx|y\n#b two'],
    ['a line removed above the caret', 'gone\nkept|\nlast', 'kept|\nlast'],
    ['everything replaced, the caret at the start', '|old', '|new text'],
  ])('%s: the text becomes the new one and the caret keeps its place', (_case, marked, expected) => {
    const caret = marked.indexOf('|');
    const before = marked.replace('|', '');
    const after = expected.replace('|', '');
    const result = take(before, after, caret);
    expect(result.text).toBe(after);
    expect(result.caret).toBe(expected.indexOf('|'));
  });

  it('touches only what differs: a rewritten link is one small change, not the whole text', () => {
    const before = `${'строка\n'.repeat(200)}[[Журнал/Погода]]\n${'ещё\n'.repeat(200)}`;
    const after = before.replace('Журнал', 'Дневник');
    expect(outsideChanges(before, after)).toEqual([{ from: before.indexOf('Журнал'), to: before.indexOf('Журнал') + 6, insert: 'Дневник' }]);
  });
});
