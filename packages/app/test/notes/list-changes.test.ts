// @vitest-environment node
// The changes between two lists of records: whatever was done to the list, the list before less what
// was removed and with what was added is the list after, and the elements kept keep their order.
import { describe, expect, it } from 'vitest';
import { LIST_CHANGE_LIMIT, listChanges, recordListChanges } from '../../src/notes/list-changes';
import { seededRandom } from '../seeded-random';

function random(seed: number) {
  const next = seededRandom(seed);
  return (n: number) => Math.floor(next() * n);
}

type Item = { n: number };

describe('listChanges', () => {
  it.each([1, 2, 3, 4, 5, 6, 7, 8])('over random edits (seed %i) it accounts for every element, in order', (seed) => {
    const rnd = random(seed);
    let serial = 0;
    const item = (): Item => ({ n: serial++ });
    let list: Item[] = Array.from({ length: 30 }, item);
    for (let step = 0; step < 200; step++) {
      const next = list.slice();
      const edits = 1 + rnd(4);
      for (let e = 0; e < edits; e++) {
        const roll = rnd(6);
        const at = rnd(next.length + 1);
        if (roll === 0) next.splice(at, 0, item());
        else if (roll === 1 && next.length > 0) next.splice(Math.min(at, next.length - 1), 1);
        else if (roll === 2 && next.length > 0) next.push(...next.splice(Math.min(at, next.length - 1), 1));
        else if (roll === 3 && next.length > 0) next[Math.min(at, next.length - 1)] = item();
        else if (roll === 4 && next.length > 1) next.reverse();
        else next.push(item());
      }
      const changes = listChanges(list, next, 1000)!;
      const removed = new Set(changes.removed);
      const added = new Set(changes.added);
      expect(list.filter((x) => !removed.has(x)), `step ${step}`).toEqual(next.filter((x) => !added.has(x)));
      // Each list is the kept elements and its own changes, nothing counted twice.
      expect(list.length - changes.removed.length).toBe(next.length - changes.added.length);
      list = next;
    }
  });

  it.each<[string, (list: Item[]) => Item[], number, number]>([
    ['a note saved again moves to the end', (list) => [...list.slice(0, 3), ...list.slice(4), { n: -1 }], 1, 1],
    ['a note added', (list) => [...list, { n: -1 }], 0, 1],
    ['a note removed', (list) => list.filter((_, at) => at !== 5), 1, 0],
    ['nothing changed, in a new array', (list) => list.slice(), 0, 0],
  ])('%s: as few changes as were made', (_, edit, removed, added) => {
    const list = Array.from({ length: 20 }, (_, n) => ({ n }));
    const changes = listChanges(list, edit(list), 10)!;
    expect([changes.removed.length, changes.added.length]).toEqual([removed, added]);
  });

  it('gives up once more than the limit changed', () => {
    const list = Array.from({ length: 20 }, (_, n) => ({ n }));
    expect(listChanges(list, list.map((x) => ({ ...x })), 10)).toBeNull();
    expect(listChanges(list, [...list].reverse(), 10)).toBeNull();
  });

  it('answers the same two lists again with the same changes, which the caller may change', () => {
    const list = Array.from({ length: 20 }, (_, n) => ({ n }));
    const next = [...list.slice(1), { n: -1 }];
    const first = listChanges(list, next, 10)!;
    first.removed.length = 0;
    first.added.push({ n: -2 });
    expect(listChanges(list, next, 10)).toEqual({ removed: [list[0]], added: [next[19]] });
    expect(listChanges(list, next.slice(), 0)).toBeNull();
  });

  it.each<[string, number]>([
    ['in the middle', 4],
    ['at the start', 0],
    ['already last', 9],
  ])('a record taken out %s and its new one put last: what the caller records is what the walk finds', (_, at) => {
    const list: Item[] = Array.from({ length: 10 }, (_, n) => ({ n }));
    const fresh = { n: 100 };
    const after = [...list.slice(0, at), ...list.slice(at + 1), fresh];
    const walked = listChanges(list, after, LIST_CHANGE_LIMIT);
    const copy = after.slice();
    recordListChanges(list, copy, { removed: [list[at]!], added: [fresh] });
    expect(listChanges(list, copy, LIST_CHANGE_LIMIT)).toEqual(walked);
    expect(walked).toEqual({ removed: [list[at]], added: [fresh] });
  });
});
