// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { errorTextsFor, stringsFor } from '../../src/i18n';
import type { NoteRecord } from '../../src/model';
import { MAX_NAME_BYTES } from '../../src/notes/naming';
import { conflictCopies } from '../../src/screens/settings/sync-status';
import { conflictPathFor } from '../../src/sync/conflict-copies';
import { baseNameOf } from '../../src/vault';

const notes = errorTextsFor('ru').notes;
const bytes = (text: string) => new TextEncoder().encode(text).length;

describe('conflict copy names', () => {
  const device = notes.conflictSuffix('Linux 7k2q');
  const place = notes.conflictPlaceSuffix('Облако Пернок');
  it.each([
    ['a short name is kept whole', 'Work/План.md', device],
    ['a long Latin stem', `Work/${'a'.repeat(110)}.md`, device],
    ['a stem at the length cap', `${'b'.repeat(120)}.md`, device],
    ['a long Cyrillic stem, cut by bytes', `${'ж'.repeat(119)}.md`, device],
    ['an encrypted note with a long stem', `${'з'.repeat(100)}.md.enc`, place],
    ['letters with combining marks and pairs', `${'é'.repeat(60)}${'😀'.repeat(30)}.md`, device],
    ['a long attachment name keeps its extension', `Images/${'c'.repeat(130)}.png`, device],
  ])('%s', async (_, path, suffix) => {
    const dot = baseNameOf(path).toLowerCase().endsWith('.md.enc') ? '.md.enc' : baseNameOf(path).slice(baseNameOf(path).lastIndexOf('.'));
    for (const taken of [0, 1]) {
      // The first name taken: the numbered form keeps the suffix as well.
      let asked = 0;
      const copy = await conflictPathFor(path, suffix, () => asked++ < taken);
      const base = baseNameOf(copy);
      const stem = base.slice(0, -dot.length);
      expect(base.endsWith(dot)).toBe(true);
      expect(stem.endsWith(taken === 0 ? suffix : `${suffix} 2`)).toBe(true);
      // Within the caps of every note name: 120 units, and room for " 9999" and ".md.enc" in 255 bytes.
      const name = taken === 0 ? stem : stem.slice(0, -2);
      expect(name.length).toBeLessThanOrEqual(120);
      expect(bytes(`${name} 9999${dot === '.md' ? '.md.enc' : dot}`)).toBeLessThanOrEqual(MAX_NAME_BYTES);
      // What was cut is the end of the stem, between whole characters.
      const original = baseNameOf(path).slice(0, -dot.length);
      const kept = name.slice(0, -(suffix.length + 1));
      expect(original.startsWith(kept)).toBe(true);
      if (original.length + suffix.length + 1 <= 120 && bytes(`${original} ${suffix} 9999.md.enc`) <= MAX_NAME_BYTES) expect(kept).toBe(original);
      expect(kept.length).toBeGreaterThan(0);
      expect(copy.slice(0, copy.length - base.length)).toBe(path.slice(0, path.length - baseNameOf(path).length));
    }
  });

  it('a copy of a long-named note is listed among the conflict copies', async () => {
    const copy = await conflictPathFor(`${'Длинное имя заметки '.repeat(6)}.md`, notes.conflictSuffix('Linux 7k2q'), () => false);
    const record = { path: copy } as NoteRecord;
    expect(conflictCopies([record], stringsFor('ru'))).toEqual([record]);
  });
});
