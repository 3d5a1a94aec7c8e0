import { SearchQuery } from '@codemirror/search';
import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { MatchIndex } from '../../src/find';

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
});
