// The library's drop rules and tag tree.
import { describe, expect, it } from 'vitest';
import type { NoteRecord } from '../../../src/model';
import { ScopeCounts, canDropFolder, dropKindOf, FOLDER_DRAG, NOTE_DRAG, tagTree } from '../../../src/screens/library/library-model';
import { seededRandom } from '../../seeded-random';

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

describe('scope counts', () => {
  const fullCount = (notes: readonly NoteRecord[]) => ({
    unarchivedCount: notes.filter((note) => !note.archived).length,
    pinnedCount: notes.filter((note) => note.pinned && !note.archived).length,
  });

  it.each([1, 2, 3])('after every edit of the list they equal a full count (seed %i)', (seed) => {
    const next = seededRandom(seed);
    const rnd = (n: number) => Math.floor(next() * n);
    let serial = 0;
    const note = () => ({ path: `n${serial++}.md`, archived: rnd(4) === 0, pinned: rnd(3) === 0 }) as NoteRecord;
    const counts = new ScopeCounts();
    let list = Array.from({ length: 40 }, note);
    for (let step = 0; step < 150; step++) {
      const next = list.slice();
      const at = rnd(next.length);
      const roll = rnd(5);
      // Saved again (a new record at the end), removed, added, archived or pinned, or a whole new list.
      if (roll === 0) next.push({ ...next.splice(at, 1)[0]!, archived: rnd(2) === 0 });
      else if (roll === 1) next.splice(at, 1);
      else if (roll === 2) next.splice(at, 0, note());
      else if (roll === 3) next[at] = { ...next[at]!, pinned: !next[at]!.pinned };
      else if (rnd(10) === 0) next.splice(0, next.length, ...Array.from({ length: 30 }, note));
      const { unarchivedCount, pinnedCount } = counts.of(next);
      expect({ unarchivedCount, pinnedCount }, `step ${step}`).toEqual(fullCount(next));
      list = next;
    }
  });
});
