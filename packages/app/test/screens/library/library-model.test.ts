// The library's drop rules and tag tree.
import { describe, expect, it } from 'vitest';
import { canDropFolder, dropKindOf, FOLDER_DRAG, NOTE_DRAG, tagTree } from '../../../src/screens/library/library-model';

describe('folder drops', () => {
  it.each<[string, string, boolean]>([
    ['a/b', 'a', false],
    ['a/b', 'a/b', false],
    ['a/b', 'a/b/c', false],
    ['a/b', '', true],
    ['a', '', false],
    ['a', 'ab', true],
    ['a/b', 'c', true],
    ['', 'c', false],
  ])('%s onto "%s": %s', (folder, target, allowed) => {
    expect(canDropFolder(folder, target)).toBe(allowed);
  });

  it.each<[string[], string | null, string, ReturnType<typeof dropKindOf>]>([
    [[NOTE_DRAG, FOLDER_DRAG], 'a', 'a', 'note'],
    [[FOLDER_DRAG], 'a', 'a/x', null],
    [[FOLDER_DRAG], 'a/x', '', 'folder'],
    [[FOLDER_DRAG], null, 'b', null],
    [['Files'], null, 'b', 'files'],
    [['text/plain'], null, 'b', null],
  ])('%j dragging %s over "%s" is a %s drop', (types, dragged, target, kind) => {
    expect(dropKindOf(types, dragged, target)).toBe(kind);
  });
});

describe('tagTree', () => {
  it('nests tags under their parents with summed counts, in order of first appearance', () => {
    const tree = tagTree([
      { tag: 'работа/отчёты', count: 3 },
      { tag: 'дом', count: 2 },
      { tag: 'работа', count: 1 },
      { tag: 'работа/встречи', count: 4 },
    ]);
    const flat = (items: ReturnType<typeof tagTree>): unknown[] => items.map((i) => [i.id, i.segment, i.count, flat(i.children)]);
    expect(flat(tree)).toEqual([
      ['работа', 'работа', 8, [['работа/отчёты', 'отчёты', 3, []], ['работа/встречи', 'встречи', 4, []]]],
      ['дом', 'дом', 2, []],
    ]);
  });
});
