// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { NAME_EXHAUSTED_TEXT, fileNameFromTitle, noteIdForPath, uniqueName, uniqueNameAsync } from '../../src/notes';

describe('file names from titles', () => {
  it.each([
    ['a/b', 'a-b'],
    ['a:b*c?"d<e>f|g\\h', 'a-b-c--d-e-f-g-h'],
    ['a\tb', 'ab'],
    ['x  \n  y', 'x y'],
    ['  ..hello. . ', 'hello'],
    ['', 'Без названия'],
    ['...', 'Без названия'],
    ['CON', 'CON заметка'],
    ['lpt9', 'lpt9 заметка'],
    ['com10', 'com10'],
    ['console', 'console'],
  ])('%j gives %j', (title, name) => {
    expect(fileNameFromTitle(title)).toBe(name);
  });

  it('cuts long titles to 120 code units without splitting a surrogate pair', () => {
    expect(fileNameFromTitle('я'.repeat(200))).toBe('я'.repeat(120));
    expect(fileNameFromTitle(`${'a'.repeat(119)} bcd`)).toBe('a'.repeat(119));
    const cut = fileNameFromTitle(`${'a'.repeat(119)}😀tail`);
    expect(cut).toBe('a'.repeat(119));
    expect(() => encodeURIComponent(cut)).not.toThrow();
  });
});

describe('file names within the byte limit of a file name', () => {
  const bytes = (text: string) => new TextEncoder().encode(text).length;
  const graphemesOf = (text: string) =>
    [...new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text)].map((s) => s.segment);
  // 255 bytes less " 9999" and ".md.enc".
  const ROOM = 243;

  it.each([
    ['Chinese', '会议记录和项目计划'.repeat(20), 81],
    ['Japanese', 'きょうのかいぎのメモ'.repeat(20), 81],
    ['Hindi with vowel signs and conjuncts', 'क्षत्रिय किताबें '.repeat(20), null],
    ['emoji joined into one picture', '👨‍👩‍👧‍👦'.repeat(30), 9],
    ['Latin', 'a'.repeat(200), 120],
    ['Cyrillic', 'я'.repeat(200), 120],
    ['exactly the room', '中'.repeat(81), 81],
    ['one byte over the room', `${'中'.repeat(80)}abdd`, 83],
  ])('%s: the name leaves room for a numbered form and the extension', (_script, title, graphemeCount) => {
    const name = fileNameFromTitle(title);
    expect(bytes(name)).toBeLessThanOrEqual(ROOM);
    expect(name.length).toBeLessThanOrEqual(120);
    // Cut between whole characters: the name is the title's first characters, trimmed.
    const whole = graphemesOf(title);
    const kept = graphemesOf(name);
    expect(kept).toEqual(whole.slice(0, kept.length));
    if (graphemeCount !== null) expect(kept.length).toBe(graphemeCount);
    else expect(bytes(name)).toBeGreaterThan(ROOM - 20);
    expect(() => encodeURIComponent(name)).not.toThrow();
  });

  it.each([
    ['.md', '会'.repeat(300)],
    ['.md.enc', 'क्ष'.repeat(300)],
    ['.jpeg', '写真'.repeat(300)],
    ['.markdown-notes', 'メモ'.repeat(300)],
  ])('every numbered form of a long name with %s fits 255 bytes', (extension, title) => {
    const taken = (candidate: string) => !candidate.includes(' 9999');
    const last = uniqueName('Папка', title, extension, taken);
    const file = last.slice(last.lastIndexOf('/') + 1);
    expect(file.endsWith(` 9999${extension}`)).toBe(true);
    expect(bytes(file)).toBeLessThanOrEqual(255);
  });

  it('names a plain note and its encrypted form with the same stem', () => {
    const title = '加密笔记'.repeat(50);
    const plain = uniqueName('', title, '.md', () => false);
    const sealed = uniqueName('', title, '.md.enc', () => false);
    expect(sealed).toBe(`${plain.slice(0, -'.md'.length)}.md.enc`);
  });
});

describe('unique names', () => {
  const taken = new Set(['Work/Plan.md', 'Work/Plan 2.md']);

  it('numbers the name from 2, accepts the current path, and gives up after 9999', async () => {
    expect(uniqueName('Work', 'Plan', '.md', (p) => taken.has(p))).toBe('Work/Plan 3.md');
    expect(uniqueName('Work', 'Plan', '.md', (p) => taken.has(p), 'Work/Plan 2.md')).toBe('Work/Plan 2.md');
    expect(uniqueName('', 'x/y', '.md.enc', () => false)).toBe('x-y.md.enc');
    expect(() => uniqueName('', 'a', '.md', () => true)).toThrow(NAME_EXHAUSTED_TEXT);
    await expect(uniqueNameAsync('Work', 'Plan', '.md', async (p) => taken.has(p))).resolves.toBe('Work/Plan 3.md');
    await expect(uniqueNameAsync('', 'a', '.md', async () => true)).rejects.toThrow(NAME_EXHAUSTED_TEXT);
  });

  it('derives the service id of a path from its hash and length', () => {
    expect(noteIdForPath('abc')).toBe('7aigaz3');
    expect(noteIdForPath('./abc')).toBe('7aigaz3');
  });
});
