// Every document the writer makes opens in a word processor: LibreOffice converts them all to PDF in
// one run, and the PDF's text shows what the note holds.
import { beforeAll, describe, expect, it } from 'vitest';
import { renderDocx } from '../../src/export';
import { stressNotes } from './docx-helpers';
import { officePdfs, pdfText, pdfWordHeights, readFixture } from './tools.mjs';

const notes = [
  ...stressNotes,
  { name: 'every-construct', body: readFixture('every-construct.md'), shows: [] },
  {
    name: 'numbering',
    body: '# Нумерация\n\n1. первый\n2. второй\n\nмежду списками\n\n1. заново\n\nещё\n\n5. пятый\n\n6. шестой\n   1. вложенный\n7. седьмой\n   1. снова вложенный',
    shows: [],
  },
];

let pdfs: Record<string, Uint8Array> = {};
const texts = new Map<string, string>();

beforeAll(() => {
  pdfs = officePdfs(Object.fromEntries(notes.map((note) => [note.name, renderDocx(note)])));
  for (const [name, pdf] of Object.entries(pdfs)) texts.set(name, pdfText(pdf));
}, 300_000);

const squeezed = (text: string) => text.replace(/\s+/g, ' ');

describe('documents opened by LibreOffice', () => {
  it.each(notes.map((note) => [note.name, note] as const))('%s converts and shows its text', (name, note) => {
    expect(texts.has(name), 'LibreOffice made no PDF of it').toBe(true);
    const text = squeezed(texts.get(name)!);
    for (const shown of note.shows) expect(text).toContain(shown);
  });

  it('shows the fixture note with its headings larger than its text', () => {
    const text = squeezed(texts.get('every-construct')!);
    for (const shown of ['План <на> & "после"', 'жирным', 'Списки', 'вложенный', 'Цитата с курсивом', 'const a = 1 < 2 && "x";', 'Значение', 'Текст сноски']) {
      expect(text).toContain(shown);
    }
    const words = pdfWordHeights(pdfs['every-construct']);
    const height = (word: string) => words.find((w) => w.word === word)!.height;
    expect(height('План')).toBeGreaterThan(height('Абзац') * 1.5);
    expect(height('Списки')).toBeGreaterThan(height('Абзац') * 1.3);
  });

  it('numbers each list from its own first number, nested lists too', () => {
    const lines = texts.get('numbering')!.split('\n').map((line) => line.trim()).filter((line) => /^\d+\./.test(line));
    expect(lines).toEqual(['1. первый', '2. второй', '1. заново', '5. пятый', '6. шестой', '1. вложенный', '7. седьмой', '1. снова вложенный']);
    expect(squeezed(texts.get('nested-list')!)).toMatch(/• уровень 0 • уровень 1/);
  });
});
