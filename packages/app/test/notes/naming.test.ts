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
