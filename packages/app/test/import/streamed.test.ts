import { describe, expect, it } from 'vitest';
import { applyImport, convertImportSource, convertPickedFiles, importEnex, importEnexFiles, type ImportBundle } from '../../src/import';
import { collectPieces, type ImportPiece } from '../../src/import/bundle';
import { MemoryVaultStorage, shortContentHash, toBase64 } from '../../src/vault';
import { noteFiles, openVault, reopen } from '../notes/helpers';
import { chosen, fixtureBytes, pickedAsFiles, utf8 } from './fixtures';

interface Resource {
  bytes: Uint8Array;
  fileName?: string;
}

/** An export file of notes dated 1 March 2024, each with its resources. */
function enexOf(notes: { title: string; text: string; resources: Resource[] }[]): string {
  const body = notes.map(
    ({ title, text, resources }) =>
      `<note><title>${title}</title><created>20240301T101500Z</created><content><![CDATA[<en-note><div>${text}</div></en-note>]]></content>` +
      resources
        .map(({ bytes, fileName }) => {
          const name = fileName === undefined ? '' : `<resource-attributes><file-name>${fileName}</file-name></resource-attributes>`;
          return `<resource><data encoding="base64">\n${toBase64(bytes).replace(/.{60}/g, '$&\n')}\n</data><mime>image/png</mime>${name}</resource>`;
        })
        .join('') +
      '</note>',
  );
  return `<?xml version="1.0" encoding="UTF-8"?>\n<en-export>\n${body.join('\n')}\n</en-export>\n`;
}

const image = (seed: number, size = 300) => Uint8Array.from({ length: size }, (_, i) => (i * 31 + seed * 7 + (i >> 3) * seed) & 255);
const SHARED = image(1);
const B64 = toBase64(image(2, 120));

/** Thirty notes sharing one image, every third with one of its own; note 5 links to note 3. */
function manyNotes(): string {
  return enexOf(
    Array.from({ length: 30 }, (_, i) => ({
      title: `Заметка ${i}`,
      text: i === 5 ? 'см. [[Заметка 3]] и [[Заметка 3#Итог|итог]]' : `текст ${i}`,
      resources: [{ bytes: SHARED, fileName: 'общая.png' }, ...(i % 3 === 0 ? [{ bytes: image(100 + i), fileName: `своя ${i}.png` }] : [])],
    })),
  );
}

/** Every file of the vault but the service folder, as bytes. */
async function vaultFiles(storage: MemoryVaultStorage): Promise<Record<string, Uint8Array>> {
  const out: Record<string, Uint8Array> = {};
  for (const path of storage.paths().sort()) if (!path.startsWith('.pernoka/')) out[path] = (await storage.read(path))!;
  return out;
}

/** A vault holding a note named like an imported one, other bytes at an imported image's name, and a note that cannot be written. */
async function busyVault() {
  const vault = await openVault({
    'Evernote/Заметка 3.md': '# Заметка 3\n\nуже есть',
    [`Evernote/Images/2024-03-01_${shortContentHash(SHARED)}.png`]: new Uint8Array([9, 9]),
  });
  const rename = vault.storage.rename.bind(vault.storage);
  vault.storage.rename = async (from, to) => {
    if (to === 'Evernote/Заметка 7.md') throw new Error('Заметка 7.md: Input/output error (os error 5)');
    return rename(from, to);
  };
  return vault;
}

/** Every piece, as `collectPieces` holds them, of pieces that may come asynchronously. */
async function collected(pieces: Iterable<ImportPiece> | AsyncIterable<ImportPiece>): Promise<ImportBundle> {
  const list: ImportPiece[] = [];
  for await (const piece of pieces) list.push(piece);
  return collectPieces(list);
}

const FILES = { 'shapes.enex': fixtureBytes('shapes.enex'), 'sample.enex': fixtureBytes('sample.enex'), 'many.enex': manyNotes() };

describe('Evernote files converted again while they are written', () => {
  it('give the notes, attachments and warnings the held conversion gives, and the preview counts them', async () => {
    const files = chosen(FILES);
    const held = importEnexFiles([...files]);
    const streamed = convertImportSource('evernote', files);
    expect(streamed.pieces).toBeDefined();
    expect(streamed.notes.map((note) => note.relativePath)).toEqual(held.notes.map((note) => note.relativePath));
    expect(streamed.assets.map((asset) => asset.relativePath)).toEqual(held.assets.map((asset) => asset.relativePath));
    expect(streamed.warnings).toEqual(held.warnings);
    // Nothing of the texts or bytes is held until the import asks for it, and asked twice it gives the same.
    expect(streamed.notes.every((note) => note.body === '') && streamed.assets.every((asset) => asset.data.length === 0)).toBe(true);
    expect(await collected(streamed.pieces!())).toEqual({ ...held, folders: 0 });
    expect(await collected(streamed.pieces!())).toEqual(await collected(streamed.pieces!()));
    // The image shared by thirty notes and the fixtures' shared photo are stored once each.
    expect(held.assets.filter((asset) => asset.relativePath.includes(shortContentHash(SHARED)))).toHaveLength(1);
  });

  it('write the vault the held bundle writes: names, links, attachments stored once across steps, skips', async () => {
    const written: { result: Awaited<ReturnType<typeof applyImport>>; files: Record<string, Uint8Array> }[] = [];
    const progress: number[][] = [];
    const picked = await convertPickedFiles('evernote', pickedAsFiles(chosen(FILES)));
    for (const bundle of [importEnexFiles([...chosen(FILES)]), convertImportSource('evernote', chosen(FILES)), picked] as ImportBundle[]) {
      const { store, storage } = await busyVault();
      const seen: number[] = [];
      const result = await applyImport(store, bundle, { targetFolder: 'Evernote', onProgress: (done) => seen.push(done) });
      written.push({ result, files: await vaultFiles(storage) });
      progress.push(seen);
    }
    const [held, streamed, read] = written;
    expect(read).toEqual(held);
    expect(progress[2]).toEqual(progress[0]);
    expect(streamed.result).toEqual(held.result);
    expect(Object.keys(streamed.files)).toEqual(Object.keys(held.files));
    expect(streamed.files).toEqual(held.files);
    expect(progress[1]).toEqual(progress[0]);
    const shared = `2024-03-01_${shortContentHash(SHARED)}`;
    expect(held.result).toMatchObject({ imported: 34, skipped: 1, skips: [{ path: 'Заметка 7.md', reason: 'unreadable' }], suffixed: 1 });
    const text = (path: string) => new TextDecoder().decode(streamed.files[path]);
    // The vault's own image keeps its bytes; the import's goes beside it, once, and every note points there.
    expect(streamed.files[`Evernote/Images/${shared}.png`]).toEqual(new Uint8Array([9, 9]));
    expect(streamed.files[`Evernote/Images/${shared} 2.png`]).toEqual(SHARED);
    // The vault's own, the shared one, ten of single notes, and one photo of each fixture.
    expect(Object.keys(streamed.files).filter((path) => path.startsWith('Evernote/Images/')).length).toBe(1 + 1 + 10 + 2);
    for (const i of [0, 29]) expect(text(`Evernote/Заметка ${i}.md`)).toContain(`![общая.png](Images/${shared} 2.png)`);
    expect(text('Evernote/Заметка 5.md')).toContain('см. [[Заметка 3 2]] и [[Заметка 3 2#Итог|итог]]');
    expect(text('Evernote/Заметка 3.md')).toBe('# Заметка 3\n\nуже есть');
  });

  it('write the vault the held bundle writes when steps close by their bytes before their count of files', async () => {
    // Each note brings 140 KiB of its own and every tenth a shared 150 KiB image: a step holds about
    // two notes. One of them is renamed beside the vault's own note, and an earlier one links to it.
    const big = image(3, 150 * 1024);
    const enex = enexOf(
      Array.from({ length: 40 }, (_, i) => ({
        title: i === 20 ? 'Заметка 3' : `Большая ${i}`,
        text: i === 1 ? 'см. [[Заметка 3]]' : `текст ${i}`,
        resources: [{ bytes: image(200 + i, 140 * 1024), fileName: `снимок ${i}.png` }, ...(i % 10 === 0 ? [{ bytes: big, fileName: 'общая.png' }] : [])],
      })),
    );
    const written: Record<string, Uint8Array>[] = [];
    const picked = await convertPickedFiles('evernote', pickedAsFiles(chosen({ 'big.enex': enex })));
    for (const bundle of [importEnex(utf8(enex)), convertImportSource('evernote', chosen({ 'big.enex': enex })), picked] as ImportBundle[]) {
      const { store, storage } = await busyVault();
      const result = await applyImport(store, bundle, { targetFolder: 'Evernote' });
      expect(result).toMatchObject({ imported: 40, attachments: 41, skipped: 0 });
      written.push(await vaultFiles(storage));
    }
    expect(written[1]).toEqual(written[0]);
    expect(written[2]).toEqual(written[0]);
    expect(new TextDecoder().decode(written[1]['Evernote/Большая 1.md'])).toContain('см. [[Заметка 3 2]]');
  });

  it('stop at a cancel with the notes written, their attachments beside them and an index that lists them', async () => {
    const { store, storage, clock } = await openVault();
    const signal = { aborted: false };
    const bundle = convertImportSource('evernote', chosen({ 'many.enex': manyNotes() }));
    const result = await applyImport(store, bundle, {
      signal,
      onProgress: (done) => {
        if (done === 12) signal.aborted = true;
      },
    });
    expect(result.imported).toBeGreaterThan(0);
    expect(result.imported).toBeLessThan(30);
    const notes = Object.keys(noteFiles(storage)).filter((path) => path.endsWith('.md'));
    expect(notes.sort()).toEqual([...result.paths].sort());
    expect(store.notes().map((note) => note.path).sort()).toEqual([...result.paths].sort());
    // Every written note's images are there, and no image of a note that was not written.
    const images = storage.paths().filter((path) => path.startsWith('Images/'));
    expect(images).toHaveLength(result.attachments);
    const linked = new Set<string>();
    for (const path of result.paths) {
      for (const [, target] of noteFiles(storage)[path].matchAll(/\]\(<?([^)>]+)>?\)/g)) linked.add(target);
    }
    expect([...linked].sort()).toEqual(images.sort());
    const again = await reopen(storage, clock);
    expect(again.notes().map((note) => note.path).sort()).toEqual([...result.paths].sort());
  });

  it('give other bytes with the same short hash a path of their own, each note linking its own', async () => {
    const byHash = new Map<string, Uint8Array>();
    let pair: [Uint8Array, Uint8Array] | null = null;
    for (let i = 0; pair === null; i++) {
      const bytes = new Uint8Array(new Uint32Array([i]).buffer);
      const other = byHash.get(shortContentHash(bytes));
      if (other === undefined) byHash.set(shortContentHash(bytes), bytes);
      else pair = [other, bytes];
    }
    // The pair twice: each is met again, and told apart from the other by its bytes or, read from a file, its digest.
    const enex = enexOf([...pair, ...pair].map((bytes, i) => ({ title: `n${i}`, text: 'x', resources: [{ bytes }] })));
    const bundle = await collected(convertImportSource('evernote', chosen({ 'a.enex': utf8(enex) })).pieces!());
    const picked = await convertPickedFiles('evernote', pickedAsFiles(chosen({ 'a.enex': utf8(enex) })));
    expect(await collected(picked.pieces!())).toEqual(bundle);
    const name = `2024-03-01_${shortContentHash(pair[0])}`;
    expect(bundle.assets.map((asset) => [asset.relativePath, asset.data])).toEqual([
      [`Images/${name}.png`, pair[0]],
      [`Images/${name} 2.png`, pair[1]],
    ]);
    expect(bundle.notes[0].body).toContain(`(Images/${name}.png)`);
    expect(bundle.notes[1].body).toContain(`(<Images/${name} 2.png>)`);
    expect(bundle.notes[2].body).toContain(`(Images/${name}.png)`);
    expect(bundle.notes[3].body).toContain(`(<Images/${name} 2.png>)`);
  });

  it.each([
    ['the fixtures and thirty notes', Object.values(FILES).map((file) => (typeof file === 'string' ? file : new TextDecoder().decode(file))).join('\n')],
    ['a data element with attributes, lines and padding', `<note><title>a</title><resource><data encoding="base64" >\n${B64}==\n</data ><mime>image/png</mime></resource></note>`],
    ['base64 with other characters in it', `<note><title>a</title><resource><data>${B64}*&amp;${B64}</data></resource></note>`],
    ['a "<" inside the data', `<note><title>a</title><resource><data>${B64}<b>${B64}</b></data><mime>image/png</mime></resource></note>`],
    ['an empty or open data element', `<note><resource><data/>${B64}</resource><resource><data>${B64}</resource><resource><datas>${B64}</datas></resource></note>`],
    ['a data element left open up to the next resource', `<note><resource><data>${B64}</resource><resource><data>${B64}</data></resource></note>`],
    ['white space outside ASCII in the tags', `<note><title>Ж</title><resource><data\u00a0x="1">${B64}</data\u2003></resource><resource><data>${B64}</data></resource></note>`],
    ['resources named inside the content', `<note><content><![CDATA[<en-note><resource><data>${B64}</data></resource>x</en-note>]]></content><resource><data>${B64}</data></resource></note>`],
    ['letters of other scripts around the data', `<note><title>Заметка 😀</title><resource><data>${B64}</data><file-name>снимок.png</file-name></resource><tag>тег</tag></note>`],
  ])('read resources from the bytes as from the text: %s', (_case, text) => {
    expect(importEnex(utf8(text), () => 0)).toEqual(importEnex(text, () => 0));
  });
});
