import { describe, expect, it, vi } from 'vitest';
import { ATTACHMENT_SIZE_LIMIT, applyImport, convertImportSource, emptyImportBundle, importSkipReason, rewriteImportedLinks, type ImportBundle } from '../../src/import';
import { noteFiles, openVault, reopen } from '../notes/helpers';
import { chosen, utf8 } from './fixtures';

function bundleOf(notes: Record<string, string>, assets: Record<string, Uint8Array> = {}, more: Partial<ImportBundle> = {}): ImportBundle {
  return {
    ...emptyImportBundle(),
    notes: Object.entries(notes).map(([relativePath, body]) => ({ relativePath, body })),
    assets: Object.entries(assets).map(([relativePath, data]) => ({ relativePath, data })),
    ...more,
  };
}

describe('names of imported notes', () => {
  it('never overwrites: a taken name gets the next number, and wiki links follow it', async () => {
    const { store, storage } = await openVault({ 'Plan.md': '# старый план', 'Old.md': 'see [[Plan]]' });
    const result = await applyImport(
      store,
      bundleOf({ 'Plan.md': '# новый план', 'Ref.md': 'to [[Plan#Итоги|план]] and [[plan.md]] and [[Other]]' }, {}, { linksRewritten: 3 }),
    );
    const files = noteFiles(storage);
    expect(result.paths).toEqual(['Plan 2.md', 'Ref.md']);
    expect(files['Plan.md']).toBe('# старый план');
    expect(files['Plan 2.md']).toBe('# новый план');
    expect(files['Ref.md']).toBe('to [[Plan 2#Итоги|план]] and [[Plan 2]] and [[Other]]');
    // Notes already in the vault keep their links.
    expect(files['Old.md']).toBe('see [[Plan]]');
    expect(result).toMatchObject({ imported: 2, suffixed: 1, linksRewritten: 5, skipped: 0, message: 'Импортировано 2 · Пропущено 0 — показать' });
  });

  it.each([
    ['two notes of one name in one folder', { 'a.md': 'x', 'sub/../a.md': 'y', 'b.md': '[[a]]' }, {}, ['a.md', 'a 2.md', 'b.md'], '[[a 2]]'],
    ['a reserved device name', { 'con.md': '', 'b.md': '[[con]]' }, {}, ['con заметка.md', 'b.md'], '[[con заметка]]'],
    ['a colon in the name', { 'a:b.md': '', 'b.md': '[[a:b]]' }, {}, ['a-b.md', 'b.md'], '[[a-b]]'],
    ['another letter case of a vault note', { 'PLAN.md': '', 'b.md': '[[plan]]' }, { 'plan.md': '' }, ['PLAN 2.md', 'b.md'], '[[PLAN 2]]'],
    ['the encrypted twin of a name', { 'Secret.md': '', 'b.md': '[[Secret]]' }, { 'Secret.md.enc': 'PRNK' }, ['Secret 2.md', 'b.md'], '[[Secret 2]]'],
    ['a file the index does not know', { 'Later.md': '', 'b.md': '[[Later]]' }, { 'Later.md': '' }, ['Later 2.md', 'b.md'], '[[Later 2]]'],
  ])('%s', async (_case, notes, vault, paths, link) => {
    const { store, storage } = await openVault(vault);
    // "Later.md" appears on disk after the store opened.
    if ('Later.md' in vault) store.index.remove(store.metaOf('Later.md')!.id);
    const result = await applyImport(store, bundleOf(notes));
    expect(result.paths).toEqual(paths);
    expect(noteFiles(storage)['b.md']).toBe(link);
    expect(result.suffixed).toBe(1);
  });

  it('applies every rename once, not on top of the name another rename gave', () => {
    const renames = new Map([
      ['a', 'a 2'],
      ['a 2', 'a 2 2'],
    ]);
    expect(rewriteImportedLinks('[[a]] [[a 2]] [[dir/a|x]] `[[a]]`', renames)).toEqual({
      body: '[[a 2]] [[a 2 2]] [[a 2|x]] `[[a]]`',
      rewritten: 3,
    });
  });

  it('writes below the target folder, which cannot climb out of the vault', async () => {
    const { store, storage } = await openVault();
    const result = await applyImport(store, bundleOf({ 'sub/a.md': '', 'b.txt': '' }, { 'Images/p.png': new Uint8Array([1]) }), {
      targetFolder: '../../Импорт/./x/..',
    });
    expect(result.paths).toEqual(['Импорт/sub/a.md', 'Импорт/b.md']);
    expect(storage.paths()).toContain('Импорт/Images/p.png');
  });

  it('fails as a whole before writing anything when the numbered names run out', async () => {
    const { store, storage } = await openVault();
    vi.spyOn(store, 'exists').mockReturnValue(true);
    await expect(applyImport(store, bundleOf({ 'a.md': '' }))).rejects.toThrow('Не удалось подобрать имя файла');
    expect(noteFiles(storage)).toEqual({});
  });

  it('takes the next name when a file appears at the chosen one before it is written', async () => {
    const { store, storage } = await openVault();
    // Another program saves "b.md" once the names were chosen from the listing, before the notes are written.
    const list = storage.list.bind(storage);
    vi.spyOn(storage, 'list').mockImplementation(async (folder) => {
      const entries = await list(folder);
      storage.writeSync('b.md', utf8('чужая'));
      return entries;
    });
    const result = await applyImport(store, bundleOf({ 'a.md': 'A', 'b.md': 'B' }));
    expect(result.paths).toEqual(['a.md', 'b 2.md']);
    expect(noteFiles(storage)).toMatchObject({ 'b.md': 'чужая', 'b 2.md': 'B' });
    expect(store.metaOf('b.md')).toBeUndefined();
  });
});

describe('notes of an existing vault', () => {
  it('keeps a note without front matter byte for byte, and the blank line after a stamped front matter', async () => {
    const { store, storage } = await openVault();
    const plain = '# Plain\r\n\r\nA line  \r\n\tindented\n';
    const bundle = convertImportSource(
      'obsidian',
      chosen({
        'Vault/plain.md': plain,
        'Vault/meta.md': '---\ntags: [a]\n---\n\n# Meta\n\nbody\n',
        'Vault/tight.md': '---\ntags: [b]\n---\n# Tight\n',
      }),
    );
    await applyImport(store, bundle);
    const files = noteFiles(storage);
    expect(files['plain.md']).toBe(plain);
    expect(files['meta.md']).toMatch(/^---\ntags: \[a\]\nid: \S+\ncreated: \S+\nupdated: \S+\n---\n\n# Meta\n\nbody\n$/);
    expect(files['tight.md']).toMatch(/\n---\n# Tight\n$/);
  });
});

describe('attachments', () => {
  it('links of the imported notes follow an attachment that got a numbered name', async () => {
    const { store, storage } = await openVault({ 'assets/photo.jpg': new Uint8Array([1]), 'assets/same.png': new Uint8Array([5]) });
    const result = await applyImport(
      store,
      bundleOf(
        {
          'Trip.md': [
            '![a](assets/photo.jpg) [file](<assets/photo.jpg>) ![[photo.jpg|200]] [web](https://x.test/assets/photo.jpg)',
            '![same](assets/same.png) `![code](assets/photo.jpg)`',
          ].join('\n'),
          'sub/Deep.md': '![up](../assets/photo.jpg "title") ![enc](../assets/photo%20.jpg)',
        },
        { 'assets/photo.jpg': new Uint8Array([2]), 'assets/same.png': new Uint8Array([5]) },
      ),
    );
    expect(result).toMatchObject({ imported: 2, attachments: 1, linksRewritten: 4 });
    await expect(storage.read('assets/photo.jpg')).resolves.toEqual(new Uint8Array([1]));
    await expect(storage.read('assets/photo 2.jpg')).resolves.toEqual(new Uint8Array([2]));
    const files = noteFiles(storage);
    expect(files['Trip.md']).toBe(
      [
        '![a](assets/photo 2.jpg) [file](<assets/photo 2.jpg>) ![[photo 2.jpg|200]] [web](https://x.test/assets/photo.jpg)',
        '![same](assets/same.png) `![code](assets/photo.jpg)`',
      ].join('\n'),
    );
    expect(files['sub/Deep.md']).toBe('![up](../assets/photo 2.jpg "title") ![enc](../assets/photo%20.jpg)');
  });

  it('writes an attachment that several notes of the import carry once, and all of them point to it', async () => {
    const { store, storage } = await openVault();
    const image = new Uint8Array([1, 2, 3]);
    const bundle: ImportBundle = {
      ...bundleOf({ 'a.md': '![](Images/x.png)', 'b.md': '![](Images/x.png)', 'c.md': '![](Images/x.png)' }),
      assets: [
        { relativePath: 'Images/x.png', data: image },
        { relativePath: 'Images/x.png', data: image.slice() },
        { relativePath: 'Images/x.png', data: image.slice() },
        { relativePath: 'Images/x.png', data: new Uint8Array([4]) },
      ],
    };
    const result = await applyImport(store, bundle);
    expect(storage.paths().filter((path) => path.startsWith('Images/')).sort()).toEqual(['Images/x 2.png', 'Images/x.png']);
    expect(result).toMatchObject({ imported: 3, attachments: 2, skipped: 0 });
    await expect(storage.read('Images/x.png')).resolves.toEqual(image);
  });

  it('skips equal bytes, numbers different ones, and writes new ones', async () => {
    const { store, storage } = await openVault({ 'Images/photo.jpg': new Uint8Array([1, 2]), 'Images/photo 2.jpg': new Uint8Array([9]), 'Other files/README': new Uint8Array([7]) });
    const seen: [number, number, string | undefined][] = [];
    const result = await applyImport(
      store,
      bundleOf(
        { 'n.md': '' },
        {
          'Images/photo.jpg': new Uint8Array([1, 2]),
          'Images\\photo.jpg': new Uint8Array([3]),
          'Other files/README': new Uint8Array([8]),
          'new/p.png': new Uint8Array([4]),
        },
      ),
      { onProgress: (done, total, path) => void seen.push([done, total, path]) },
    );
    expect(result).toMatchObject({ imported: 1, attachments: 3, skipped: 0 });
    await expect(storage.read('Images/photo 3.jpg')).resolves.toEqual(new Uint8Array([3]));
    await expect(storage.read('Other files/README 2')).resolves.toEqual(new Uint8Array([8]));
    await expect(storage.read('new/p.png')).resolves.toEqual(new Uint8Array([4]));
    expect(seen).toEqual([
      [1, 5, 'n.md'],
      [2, 5, undefined],
      [3, 5, 'Images\\photo.jpg'],
      [4, 5, 'Other files/README'],
      [5, 5, 'new/p.png'],
    ]);
  });

  it('numbers an encrypted note carried as a file before its twin and lists it', async () => {
    const { store, storage } = await openVault({ 'Secret.md': '# открытая' });
    const result = await applyImport(store, bundleOf({}, { 'Secret.md.enc': utf8('PRNK-x') }));
    expect(result.attachments).toBe(1);
    expect(noteFiles(storage)['Secret 2.md.enc']).toBe('PRNK-x');
    expect(store.metaOf('Secret 2.md.enc')?.encrypted).toBe(true);
  });

  it('skips an attachment over 200 MiB and writes one of exactly 200 MiB', async () => {
    const { store, storage } = await openVault();
    const big = new Uint8Array(ATTACHMENT_SIZE_LIMIT + 1);
    const result = await applyImport(store, bundleOf({}, { 'big.mp4': big, 'fits.mp4': big.subarray(0, ATTACHMENT_SIZE_LIMIT) }));
    expect(result).toMatchObject({ attachments: 1, skipped: 1, skips: [{ path: 'big.mp4', reason: 'too-large' }], warnings: [] });
    expect((await storage.stat('fits.mp4'))?.size).toBe(ATTACHMENT_SIZE_LIMIT);
    expect(await storage.stat('big.mp4')).toBeNull();
  });
});

describe('what an import refuses and what fails', () => {
  it.each([
    ['a note path into the service folder', bundleOf({ '.pernoka/index.md': 'x' }), '', '.pernoka/index.md'],
    ['an attachment climbing into it', bundleOf({}, { 'a/../.Pernoka./store-index.json': utf8('{}') }), '', 'a/../.Pernoka./store-index.json'],
    ['a typed target that is the service folder', bundleOf({ 'a.md': 'x' }), '.pernoka', 'a.md'],
    ['a folder the vault refuses', bundleOf({ 'Q1: план/a.md': 'x' }), '', 'Q1: план/a.md'],
  ])('skips %s with a warning', async (_case, bundle, targetFolder, skipped) => {
    const { store, storage } = await openVault();
    const before = storage.paths().filter((path) => path.startsWith('.pernoka/') && !path.startsWith('.pernoka/tmp'));
    const result = await applyImport(store, bundle, { targetFolder });
    expect(result.imported + result.attachments).toBe(0);
    expect(result.skipped).toBe(1);
    expect(result.skips[0].path).toBe(skipped);
    expect(result.warnings).toEqual([expect.stringMatching(/^.+: .+/)]);
    const service = storage.paths().filter((path) => path.startsWith('.pernoka/') && !path.startsWith('.pernoka/tmp'));
    expect(service.filter((path) => !before.includes(path) && !/index|trash/.test(path))).toEqual([]);
    expect(noteFiles(storage)).toEqual({});
  });

  it('counts failed writes as skips with their reasons and goes on', async () => {
    const { store, storage } = await openVault();
    const rename = storage.rename.bind(storage);
    storage.rename = async (from, to) => {
      if (to === 'b.md') throw new Error('b.md: Input/output error (os error 5)');
      if (to === 'locked.png') throw new Error('locked.png: Permission denied (os error 13)');
      return rename(from, to);
    };
    const result = await applyImport(store, bundleOf({ 'a.md': 'A', 'b.md': 'B', 'c.md': 'C' }, { 'locked.png': new Uint8Array([1]) }, { warnings: ['из пакета'] }), {
      locale: 'en',
    });
    expect(result.paths).toEqual(['a.md', 'c.md']);
    expect(result.skips).toEqual([
      { path: 'b.md', reason: 'unreadable' },
      { path: 'locked.png', reason: 'no-access' },
    ]);
    expect(result.warnings).toEqual(['из пакета', 'b.md: b.md: Input/output error (os error 5)', 'locked.png: locked.png: Permission denied (os error 13)']);
    expect(result.message).toBe('Imported 2 · Skipped 2 — show');
  });

  it.each([
    ['Permission denied', 'no-access'],
    ['403 Forbidden', 'no-access'],
    ['Нет доступа к папке', 'no-access'],
    ['Access is DENIED', 'no-access'],
    ['Input/output error', 'unreadable'],
  ])('a failure "%s" is %s', (text, reason) => {
    expect(importSkipReason(new Error(text))).toBe(reason);
  });
});

describe('cancelling', () => {
  it('stops before the next file, writes no attachment, and leaves an index that lists what was written', async () => {
    const { store, storage, clock } = await openVault();
    const signal = { aborted: false };
    const notes = Object.fromEntries(Array.from({ length: 10 }, (_, i) => [`n${i}.md`, `# Заметка ${i}`]));
    const result = await applyImport(store, bundleOf(notes, { 'p.png': new Uint8Array([1]) }), {
      signal,
      onProgress: (done) => {
        if (done === 3) signal.aborted = true;
      },
    });
    expect(result.paths).toEqual(['n0.md', 'n1.md', 'n2.md']);
    expect(result.attachments).toBe(0);
    expect(Object.keys(noteFiles(storage))).toEqual(['n0.md', 'n1.md', 'n2.md']);
    expect(store.notes().map((note) => note.path).sort()).toEqual(['n0.md', 'n1.md', 'n2.md']);
    // The snapshot was written: a store opened from it lists the same three without reading a note.
    const readsBefore = storage.stats.reads;
    const again = await reopen(storage, clock);
    expect(again.notes().map((note) => note.title).sort()).toEqual(['Заметка 0', 'Заметка 1', 'Заметка 2']);
    expect(storage.stats.reads - readsBefore).toBeLessThan(5);
  });
});
