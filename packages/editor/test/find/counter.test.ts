import { SearchQuery } from '@codemirror/search';
import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { MatchIndex } from '../../src/find';
import { literalStarts } from '../../src/find/counter';

const query = (search: string) => new SearchQuery({ search, caseSensitive: false, literal: true });

describe('MatchIndex', () => {
  // Each edit is applied to the kept index; the result must equal a count made from scratch.
  it.each([
    ['typing inside a match', 'ab ab ab', 'ab', { from: 4, insert: 'x' }],
    ['typing that completes a match', 'a b ab', 'ab', { from: 1, to: 2, insert: '' }],
    ['a deletion joining two halves', 'aXb ab', 'ab', { from: 1, to: 2 }],
    ['a paste with new matches', 'ab', 'ab', { from: 2, insert: ' AB ab aB' }],
    ['a change beside a match left whole', 'ab cd ab', 'ab', { from: 3, to: 5, insert: 'zz' }],
    ['a one-letter query', 'аааа бааа', 'а', { from: 2, to: 6, insert: 'ба' }],
    ['replacing the whole text', 'ab ab', 'ab', { from: 0, to: 5, insert: 'xx ab' }],
  ])('%s keeps the count exact', (_name, doc, search, change) => {
    const q = query(search);
    const before = EditorState.create({ doc });
    const tr = before.update({ changes: change });
    const kept = MatchIndex.build(q, before).update(q, tr.state, tr.changes);
    expect(kept.starts).toEqual(MatchIndex.build(q, tr.state).starts);
  });

  it('counts the current match from the cursor, the last one past the end', () => {
    const index = MatchIndex.build(query('кот'), EditorState.create({ doc: 'кот Кот КОТ' }));
    expect([0, 1, 4, 9, 11].map((pos) => index.current(pos))).toEqual([1, 2, 2, 3, 3]);
  });

  it('matches nothing for an empty query', () => {
    expect(MatchIndex.build(query(''), EditorState.create({ doc: 'abc' })).starts).toEqual([]);
  });

  it('finds what the query\'s own cursor finds, overlapping runs and letter case included', () => {
    let seed = 11;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    const alphabet = ['a', 'A', 'b', 'ё', 'Ё', 'Σ', 'σ', 'ς', '\u212a', 'k', ' ', '\n'];
    for (let round = 0; round < 300; round++) {
      const doc = Array.from({ length: 40 }, () => alphabet[Math.floor(random() * alphabet.length)]).join('');
      for (const [search, caseSensitive] of [['aa', false], ['aba', false], ['ё', false], ['Aa', true], ['a a', false], ['σ', false], ['ΣΣ', false], ['k', false]] as const) {
        const q = new SearchQuery({ search, caseSensitive, literal: true });
        const state = EditorState.create({ doc });
        const cursor = q.getCursor(state);
        const expected: number[] = [];
        for (let next = cursor.next(); !next.done; next = cursor.next()) expected.push(next.value.from);
        expect(MatchIndex.build(q, state).starts, `${search} in ${JSON.stringify(doc)}`).toEqual(expected);
      }
    }
  });

  it('lowers as the cursor does, a character at a time, and leaves to it what lowers to two', () => {
    expect(literalStarts(query('i'), 'İstanbul', 0)).toBeNull();
    expect(MatchIndex.build(query('i'), EditorState.create({ doc: 'İi' })).starts).toEqual([0, 1]);
    // A final capital sigma lowers to the middle form alone; the Kelvin sign lowers to "k".
    expect(literalStarts(query('σ'), 'ΟΔΟΣ σ', 0)).toEqual([3, 5]);
    expect(literalStarts(query('k'), 'K\u212ak', 10)).toEqual([10, 11, 12]);
    expect(literalStarts(query('Ё'), 'ёЁе', 0)).toEqual([0, 1]);
  });
});
