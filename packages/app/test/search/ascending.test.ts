// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { codeAscending, eachAscending } from '../../src/search/ascending';

const LISTS: [string, number[]][] = [
  ['none', []],
  ['zero alone', [0]],
  ['neighbours', [0, 1, 2, 3]],
  ['steps at each width of a group', [127, 128, 255, 16383, 16384, 16384 + 2 ** 21, 2 ** 28 + 5, 2 ** 31 - 1]],
];

describe('ascending numbers kept as a text', () => {
  it.each(LISTS)('come back as they were, a byte per character: %s', (_, list) => {
    const text = codeAscending(Int32Array.from(list));
    expect([...text].every((ch) => ch.charCodeAt(0) < 256)).toBe(true);
    const back: number[] = [];
    eachAscending(text, (n) => back.push(n));
    expect(back).toEqual(list);
  });
});
