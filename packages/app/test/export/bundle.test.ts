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

  it('reports its progress as rising fractions up to 1, notes first and then the linked files', async () => {
    const { store } = await vaultWith();
    const seen: number[] = [];
    await exportBundle(store, ['Work/Plan.md', 'Заметки/План.md', 'Secret.md.enc', 'Gone.md'], { onProgress: (f) => seen.push(f) });
    // One report per note asked for and per linked file read (a.png and s.pdf).
    expect(seen).toHaveLength(6);
    expect(seen.every((f, i) => f > 0 && f <= 1 && (i === 0 || f > seen[i - 1]))).toBe(true);
    expect(seen[3]).toBeCloseTo(0.8);
    expect(seen[5]).toBe(1);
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

describe('the files a bundle follows', () => {
  const bytes = (name: string) => new TextEncoder().encode(`bytes of ${name}`);
  const cases: [string, Record<string, string | Uint8Array>, string[], string[]][] = [
    [
      'embeds, found by path or by the file name alone',
      { 'Work/Plan.md': '![[Images/x.png]] ![[y.png|200]] [[doc.pdf]]', 'Images/x.png': bytes('x'), 'Images/y.png': bytes('y'), 'Docs/doc.pdf': bytes('d') },
      ['Work/Plan.md'],
      ['Work/Plan.md', 'Images/x.png', 'Images/y.png', 'Docs/doc.pdf'],
    ],
    [
      'a path from the vault root first, then from the note folder',
      { 'Work/Plan.md': '![a](a.png) [s](sub/s.pdf) ![b](../b.png)', 'a.png': bytes('a'), 'Work/a.png': bytes('wa'), 'Work/sub/s.pdf': bytes('s'), 'b.png': bytes('b') },
      ['Work/Plan.md'],
      ['Work/Plan.md', 'a.png', 'Work/sub/s.pdf', 'b.png'],
    ],
    [
      'each file once, however many notes and links name it',
      { 'a.md': '![[p.png]] ![p](Images/p.png)', 'Deep/b.md': '![p](../Images/p.png) ![[p.png]]', 'Images/p.png': bytes('p') },
      ['a.md', 'Deep/b.md'],
      ['a.md', 'Deep/b.md', 'Images/p.png'],
    ],
    [
      'missing files, notes and web addresses add nothing; destinations with parentheses and escapes are whole',
      { 'a.md': '![[gone.png]] [n](b.md) [[b]] ![w](https://x.org/p.png) [f](Files/report_(final).pdf) [e](my%20file.txt)', 'b.md': 'b', 'Files/report_(final).pdf': bytes('r'), 'my file.txt': bytes('m') },
      ['a.md', 'b.md'],
      ['a.md', 'b.md', 'Files/report_(final).pdf', 'my file.txt'],
    ],
    [
      'links inside code and encrypted notes are not followed',
      { 'a.md': '`![[in-code.png]]`\n\n```\n![x](fenced.png)\n```', 'in-code.png': bytes('c'), 'fenced.png': bytes('f'), 's.md.enc': 'PRNK' },
      ['a.md', 's.md.enc'],
      ['a.md'],
    ],
  ];

  it.each(cases)('%s', async (_name, files, paths, entries) => {
    const { store } = await openVault(files);
    const zip = unzipSync(await exportBundle(store, paths));
    expect(Object.keys(zip)).toEqual(entries);
    for (const name of entries) if (files[name] instanceof Uint8Array) expect(hex(zip[name])).toBe(hex(files[name] as Uint8Array));
  });

  it('writes every address of an HTML bundle relative to the page, so it resolves inside the archive', async () => {
    const { store } = await openVault({
      'Work/Plan.md': '# План\n\n![[x.png]] [отчёт](Docs/r.pdf#page=2) [[Другая]] [[Archive/Other|старая]] [рядом](Near.md) [[Нет такой]]',
      'Archive/Other.md': '# Other\n\n[[План]] ![](Images/x.png)',
      'Лист/Другая.md': 'без заголовка',
      'Work/Near.md': '# Near',
      'Images/x.png': bytes('x'),
      'Docs/r.pdf': bytes('r'),
    });
    const zip = unzipSync(await exportBundle(store, ['Work/Plan.md', 'Archive/Other.md', 'Лист/Другая.md', 'Work/Near.md'], { format: 'html', locale: 'en' }));
    expect(Object.keys(zip)).toEqual(['Work/Plan.html', 'Archive/Other.html', 'Лист/Другая.html', 'Work/Near.html', 'Images/x.png', 'Docs/r.pdf']);
    const plan = text(zip['Work/Plan.html']);
    expect(plan).toContain('<html lang="en">');
    expect(plan).toContain('<img src="../Images/x.png" alt="x.png">');
    expect(plan).toContain('<a href="../Docs/r.pdf#page=2">отчёт</a>');
    expect(plan).toContain(`<a class="wiki" href="../${encodeURIComponent('Лист')}/${encodeURIComponent('Другая')}.html">Другая</a>`);
    expect(plan).toContain('<a class="wiki" href="../Archive/Other.html">старая</a>');
    expect(plan).toContain('<a href="Near.html">рядом</a>');
    expect(plan).toContain('<a class="wiki" href="Нет такой.html">Нет такой</a>');
    const other = text(zip['Archive/Other.html']);
    expect(other).toContain('<a class="wiki" href="../Work/Plan.html">План</a>');
    expect(other).toContain('<img src="../Images/x.png" alt="">');
    // A note without a title line shows the title it takes from its file name.
    expect(text(zip['Лист/Другая.html'])).toContain('<main>\n<div class="meta">');
    expect(text(zip['Лист/Другая.html'])).toContain('<h1>Другая</h1>\n<p>без заголовка</p>');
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
