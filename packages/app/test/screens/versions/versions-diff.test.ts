// The version diff: a real line diff, so reordered, duplicated and removed duplicate lines show.
import { describe, expect, it } from 'vitest';
import { diffCounters, diffLines } from '../../../src/screens/versions/diff-lines';

const show = (version: string, current: string, limit?: number) =>
  diffLines(version, current, limit).map((line) => `${line.type === 'add' ? '+' : line.type === 'remove' ? '-' : ' '}${line.text}`);

describe('diffLines', () => {
  it.each<[string, string, string, string[]]>([
    ['equal texts are all context', 'a\nb', 'a\nb', [' a', ' b']],
    ['a reordered line is removed and added', 'a\nb\nc', 'c\na\nb', ['+c', ' a', ' b', '-c']],
    ['a duplicated line is an addition', 'a\nb', 'a\na\nb', [' a', '+a', ' b']],
    ['a removed duplicate is a removal', 'a\na\nb', 'a\nb', [' a', '-a', ' b']],
    ['a changed middle line between common ones', 'x\nold\ny', 'x\nnew\ny', [' x', '-old', '+new', ' y']],
    ['everything new', 'p\nq', 'r', ['-p', '-q', '+r']],
  ])('%s', (_, version, current, expected) => {
    expect(show(version, current)).toEqual(expected);
  });

  it('keeps the minimal edits on a longer text', () => {
    const version = Array.from({ length: 400 }, (_, i) => `line ${i}`);
    const current = [...version];
    current.splice(100, 1);
    current.splice(300, 0, 'inserted');
    expect(diffCounters(diffLines(version.join('\n'), current.join('\n')))).toEqual({ added: 1, removed: 1 });
  });

  it('beyond the edit bound shows the differing middle removed, then added, between the common ends', () => {
    expect(show('top\na\nb\nc\nend', 'top\nx\ny\nz\nend', 2)).toEqual([' top', '-a', '-b', '-c', '+x', '+y', '+z', ' end']);
  });
});
