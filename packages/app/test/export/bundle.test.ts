import { unzipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { exportBundle, zipEntries } from '../../src/export';
import { openVault } from '../notes/helpers';
import { unzipTest, zipInfo } from './tools.mjs';

const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);
const hex = (bytes: Uint8Array) => [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
const png = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 1, 2, 3);
const pdf = new TextEncoder().encode('%PDF-1.4 s');

const plan = [
  '# Plan',
  '![схема](Images/a.png) [спецификация](Docs/s.pdf#page=2) [сайт](https://example.com/x.png)',
  '[почта](mailto:me@example.com) [пропавший](Images/missing.png) [недопустимый](dir/a:b.png) [[Other]]',
  '`[в коде](Docs/code.pdf)`',
].join('\n');

async function vaultWith(extra: Record<string, string | Uint8Array> = {}) {
  return openVault({
    'Work/Plan.md': plan,
    'Заметки/План.md': '---\nid: x\n---\n# План\n\n![снова](Images/a.png)',
    'Secret.md.enc': 'PRNK',
    'Images/a.png': png,
    'Docs/s.pdf': pdf,
    'Docs/code.pdf': pdf,
    ...extra,
  });
}

describe('the zip bundle', () => {
  it('holds the plain notes in order, then each linked local file once, and nothing else', async () => {
    const { store } = await vaultWith();
    const before = Date.now();
    const zip = await exportBundle(store, ['Work/Plan.md', './Заметки/План.md', 'Secret.md.enc', 'Gone.md']);
    const info = zipInfo(zip);
    expect(info.entries.map((entry) => entry.name)).toEqual(['Work/Plan.md', 'Заметки/План.md', 'Images/a.png', 'Docs/s.pdf']);
    expect(info.bad).toBeNull();
    expect(unzipTest(zip).ok).toBe(true);
    expect(info.entries.map((entry) => entry.utf8)).toEqual([false, true, false, false]);
    expect(new Set(info.entries.map((entry) => entry.method))).toEqual(new Set([8]));
    const files = unzipSync(zip);
    expect(text(files['Work/Plan.md'])).toBe(plan);
    // The Markdown keeps its front matter.
    expect(text(files['Заметки/План.md']).startsWith('---\nid: x\n---\n')).toBe(true);
    expect(hex(files['Images/a.png'])).toBe(hex(png));
    // Modification times are the export's, in local time (DOS times count in two seconds).
    const [year, month, day, hours, minutes] = info.entries[0].date;
    const stamp = new Date(year, month - 1, day, hours, minutes).getTime();
    expect(stamp).toBeGreaterThanOrEqual(before - 120_000);
    expect(stamp).toBeLessThanOrEqual(Date.now());
  });

  it('converts notes to the format asked for, and leaves files out when asked', async () => {
    const { store } = await vaultWith();
    const zip = await exportBundle(store, ['Work/Plan.md', 'Заметки/План.md'], { format: 'html', attachments: false });
    const files = unzipSync(zip);
    expect(Object.keys(files)).toEqual(['Work/Plan.html', 'Заметки/План.html']);
    expect(text(files['Заметки/План.html'])).toContain('<h1>План</h1>');
  });

  it('gives an empty archive for a vault of encrypted notes only', async () => {
    const { store } = await openVault({ 'a.md.enc': 'PRNK', 'b.md.enc': 'PRNK' });
    const zip = await exportBundle(store, ['a.md.enc', 'b.md.enc']);
    expect(zipInfo(zip)).toEqual({ bad: null, entries: [] });
  });

  it('keeps the order of names that look like numbers', async () => {
    const { store } = await openVault({ 'b.md': '[файл](7) [другой](12)', '7': 'seven', '12': 'twelve' });
    const zip = await exportBundle(store, ['b.md']);
    const info = zipInfo(zip);
    expect(info.entries.map((entry) => entry.name)).toEqual(['b.md', '7', '12']);
    expect(info.bad).toBeNull();
    expect(unzipTest(zip).ok).toBe(true);
    expect(text(unzipSync(zip)['12'])).toBe('twelve');
  });
});

describe('zip entries', () => {
  it('stores every entry deflated with its CRC, in insertion order, without folder entries', () => {
    const big = new TextEncoder().encode('повтор '.repeat(10_000));
    const zip = zipEntries(new Map([['z/deep/файл.txt', big], ['a.txt', Uint8Array.of()]]), new Date(2026, 11, 14, 10, 30, 20));
    const info = zipInfo(zip);
    expect(info.entries.map(({ name, utf8, size, date }) => [name, utf8, size, date])).toEqual([
      ['z/deep/файл.txt', true, big.length, [2026, 12, 14, 10, 30, 20]],
      ['a.txt', false, 0, [2026, 12, 14, 10, 30, 20]],
    ]);
    expect(zip.length).toBeLessThan(big.length / 20);
    expect(unzipTest(zip).ok).toBe(true);
  });
});
