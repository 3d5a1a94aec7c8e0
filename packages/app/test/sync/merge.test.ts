// @vitest-environment node
import { MERGE_LINE_LIMIT, lcsLineMap, mergeThreeWay, textSplice } from '../../src/sync';

const lines = (n: number, tag = 'l') => Array.from({ length: n }, (_, i) => `${tag}${i}`).join('\n');

describe('mergeThreeWay', () => {
  it.each([
    ['edits of separate lines', 'a\nb\nc\nd\ne', 'a\nB\nc\nd\ne', 'a\nb\nc\nD\ne', 'a\nB\nc\nD\ne', 0],
    ['neighbouring lines share no anchor', 'a\nb\nc', 'a\nB\nc', 'a\nb\nC', 'a\nB\nc', 1],
    ['both sides edit one line', 'a\nb\nc', 'a\nX\nc', 'a\nY\nc', 'a\nX\nc', 1],
    ['both delete the same line', 'a\nb\nc', 'a\nc', 'a\nc', 'a\nc', 0],
    ['a deletion and an append', 'a\nb\nc\nd', 'a\nc\nd', 'a\nb\nc\nd\nz', 'a\nc\nd\nz', 0],
    ['different lines appended at the end', 'a\nb', 'a\nb\nmine', 'a\nb\ntheirs', 'a\nb\nmine', 1],
    ['an empty base with two texts', '', 'mine text', 'theirs text', 'mine text', 1],
    ['only theirs changed', 'a\nb', 'a\nb', 'a\nB', 'a\nB', 0],
    ['only mine changed', 'a\nb', 'A\nb', 'a\nb', 'A\nb', 0],
    ['the same change on both sides', 'a\nb\nc', 'a\nQ\nc', 'a\nQ\nc', 'a\nQ\nc', 0],
    ['"\\r" stays inside its line', 'a\r\nb\r\nc\r\nd', 'a\r\nB\r\nc\r\nd', 'a\r\nb\r\nc\r\nD', 'a\r\nB\r\nc\r\nD', 0],
    ['a line differing only by "\\r" is a change', 'a\nb\nc', 'a\nb\r\nc', 'a\nb\nc', 'a\nb\r\nc', 0],
    ['a trailing line feed is a last, empty line', 'a\nb\n', 'a\nb\nc\n', 'x\na\nb\n', 'x\na\nb\nc\n', 0],
  ])('%s', (_name, base, mine, theirs, text, conflicts) => {
    expect(mergeThreeWay(base, mine, theirs)).toEqual({ ok: conflicts === 0, text, conflicts });
  });

  it('merges texts of exactly the line limit and gives up beyond it', () => {
    const base = lines(MERGE_LINE_LIMIT);
    const mine = base.replace('l10\n', 'mine\n');
    const theirs = base.replace('l4000\n', 'theirs\n');
    const merged = mergeThreeWay(base, mine, theirs);
    expect(merged.ok).toBe(true);
    expect(merged.text.split('\n')).toHaveLength(MERGE_LINE_LIMIT);
    expect(merged.text).toContain('mine\n');
    expect(merged.text).toContain('theirs\n');
    const over = `${base}\nextra`;
    expect(mergeThreeWay(over, `${over}\nmine`, `${over}\ntheirs`)).toEqual({ ok: false, text: `${over}\nmine`, conflicts: 1 });
  });
});

describe('lcsLineMap', () => {
  it.each([
    [['a', 'b', 'c'], ['a', 'c'], [0, -1, 1]],
    [['a', 'b'], [], [-1, -1]],
    [['x', 'a', 'b'], ['a', 'b', 'x'], [-1, 0, 1]],
    [['a', 'a'], ['a'], [0, -1]],
    // On a tie the walk skips a line of a: "b" of a is passed over to reach the match of "c".
    [['b', 'c'], ['c', 'b'], [-1, 0]],
  ])('%j onto %j', (a, b, map) => {
    expect([...lcsLineMap(a, b)]).toEqual(map);
  });
});

describe('textSplice', () => {
  it.each([
    ['same', 'same', null],
    ['abc', 'abXc', { at: 2, remove: 0, insert: 'X' }],
    ['aaa', 'aa', { at: 2, remove: 1, insert: '' }],
    ['hello world', 'hello there world', { at: 6, remove: 0, insert: 'there ' }],
    ['', 'new', { at: 0, remove: 0, insert: 'new' }],
    ['a😀b', 'a😁b', { at: 2, remove: 1, insert: '\ude01' }],
  ])('%j → %j', (before, after, splice) => {
    expect(textSplice(before, after)).toEqual(splice);
  });
});
