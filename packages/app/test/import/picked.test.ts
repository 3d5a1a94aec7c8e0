import { describe, expect, it } from 'vitest';
import { FILE_UNREADABLE_TEXT, applyImport, convertImportSource, convertPickedFiles, type ChosenBlob, type ImportBundle } from '../../src/import';
import { PIECES_CHANGED_TEXT } from '../../src/import/apply';
import { openVault } from '../notes/helpers';
import { streamedNoteElements } from '../../src/import/enex-stream';
import { chosen, fixtureBytes, pickedAsFiles, pickedFolder, utf8 } from './fixtures';

/** Bytes as text, one character per byte. */
const latin1 = (bytes: Uint8Array) => new TextDecoder('latin1').decode(bytes);

/** The note elements of the whole bytes: "<note>" to the nearest "</note>" after it, then on from there. */
function wholeElements(bytes: Uint8Array): string[] {
  const text = latin1(bytes);
  const out: string[] = [];
  for (let from = 0; ; ) {
    const start = text.indexOf('<note>', from);
    const close = start < 0 ? -1 : text.indexOf('</note>', start + 6);
    if (close < 0) return out;
    from = close + 7;
    out.push(text.slice(start, from));
  }
}

/** A file whose reads are counted, each a buffer of its own. */
function countedFile(bytes: Uint8Array) {
  const reads: number[] = [];
  const file: ChosenBlob = {
    size: bytes.length,
    slice: (start, end) => ({
      arrayBuffer: async () => {
        reads.push(Math.min(end, bytes.length) - start);
        return bytes.slice(start, end).buffer;
      },
    }),
  };
  return { file, reads };
}

const NOTE = (n: number) => `<note><title>Заметка ${n}</title><content>Ж</content></note>`;

describe('Evernote files read in slices', () => {
  it.each([
    ['notes with text between them', `<?xml?>\n<en-export>${NOTE(1)}\n${NOTE(2)}\n${NOTE(3)}</en-export>`],
    ['a note inside a note ends at the nearest closing tag', `<note>a<note>b</note>c</note><note>d</note>`],
    ['an opening tag with attributes is no note', `<note x="1">a</note><note>b</note>`],
    ['a note left open at the end is dropped', `${NOTE(1)}<note>open`],
    ['a closing tag before any note', `</note>${NOTE(1)}`],
    ['no notes', `<en-export></en-export>`],
    ['an empty file', ''],
    ['one long note', `<note>${'x'.repeat(300)}</note>`],
  ])('find the notes the whole file holds: %s', async (_case, text) => {
    const bytes = utf8(text);
    for (const slice of [1, 2, 5, 7, 13, 64, 1 << 20]) {
      const { file, reads } = countedFile(bytes);
      const found: string[] = [];
      // An element's bytes are good until the next is asked for: each is read at once.
      for await (const element of streamedNoteElements(file, 'x.enex', slice)) found.push(latin1(element));
      expect(found, `slices of ${slice}`).toEqual(wholeElements(bytes));
      // Nothing is read twice but a note begun at a slice's end (and a tag cut there).
      if (slice >= 64) expect(reads.reduce((sum, n) => sum + n, 0)).toBeLessThanOrEqual(bytes.length + 2 * 320);
    }
  });

  it('read a file of many notes a slice at a time, never whole', async () => {
    const text = Array.from({ length: 200 }, (_, i) => NOTE(i)).join('\n');
    const { file, reads } = countedFile(utf8(text));
    let notes = 0;
    for await (const element of streamedNoteElements(file, 'x.enex', 1024)) notes += element.length > 0 ? 1 : 0;
    expect(notes).toBe(200);
    expect(Math.max(...reads)).toBeLessThanOrEqual(2 * 1024);
  });
});

/** The bundle's names and warnings, and every piece's texts and bytes in order. */
async function contentsOf(bundle: ImportBundle) {
  const pieces = [];
  for await (const piece of bundle.pieces?.() ?? []) pieces.push(piece);
  return { notes: bundle.notes, assets: bundle.assets, warnings: bundle.warnings, folders: bundle.folders, pieces };
}

describe('picked files', () => {
  it('give for an Evernote export read in slices what its bytes give', async () => {
    const files = chosen({ 'shapes.enex': fixtureBytes('shapes.enex'), 'sample.enex': fixtureBytes('sample.enex'), 'empty.enex': '<en-export/>' });
    const streamed = await convertPickedFiles('evernote', pickedAsFiles(files));
    expect(await contentsOf(streamed)).toEqual(await contentsOf(convertImportSource('evernote', files)));
  });

  it.each([
    ['an Obsidian folder', 'obsidian', pickedFolder('MyVault')],
    ['an Evernote export inside a zip', 'evernote', chosen({ 'a.md': '# a', 'x.zip': fixtureBytes('latin1.zip') })],
    ['a Bear archive', 'bear', chosen({ 'bear.zip': fixtureBytes('bear.zip') })],
  ])('give for %s what its bytes give, read whole', async (_case, source, files) => {
    expect(await contentsOf(await convertPickedFiles(source, pickedAsFiles(files)))).toEqual(await contentsOf(convertImportSource(source, files)));
  });

  it('name a file that cannot be read', async () => {
    const gone: ChosenBlob = { size: 10, slice: () => ({ arrayBuffer: () => Promise.reject(new Error('NotReadableError')) }) };
    for (const source of ['evernote', 'obsidian']) {
      await expect(convertPickedFiles(source, new Map([['Экспорт.enex', gone]]))).rejects.toThrow(`Экспорт.enex: ${FILE_UNREADABLE_TEXT}`);
    }
  });

  it.each([
    ['cut short', (text: string) => ({ file: new File([text.slice(0, text.lastIndexOf('<note>'))], 'a.enex'), failure: PIECES_CHANGED_TEXT })],
    ['gone', () => ({ file: { size: 10, slice: () => ({ arrayBuffer: () => Promise.reject(new Error('NotReadableError')) }) }, failure: `a.enex: ${FILE_UNREADABLE_TEXT}` })],
  ])('fail the run, not report it done, when a file is %s after the preview', async (_case, change) => {
    const text = Array.from({ length: 3 }, (_, i) => NOTE(i)).join('\n');
    let file: ChosenBlob = new File([text], 'a.enex');
    const picked: ChosenBlob = { get size() { return file.size; }, slice: (start, end) => file.slice(start, end) };
    const bundle = await convertPickedFiles('evernote', new Map([['a.enex', picked]]));
    expect(bundle.notes).toHaveLength(3);
    const { file: changed, failure } = change(text);
    file = changed;
    const { store } = await openVault();
    await expect(applyImport(store, bundle)).rejects.toThrow(failure);
  });
});
