// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { noteFiles, openVault } from './helpers';

const png = new Uint8Array([137, 80, 78, 71]);

describe('folders', () => {
  it('a save in a known folder keeps the folder list; a new folder, a folder change or a rescan walks again', async () => {
    const { store, storage } = await openVault({ 'Work/a.md': '# a', 'Home/b.md': '# b' });
    const paths = (nodes: { path: string; children: unknown[] }[]): string[] =>
      nodes.flatMap((node) => [node.path, ...paths(node.children as { path: string; children: unknown[] }[])]);
    let lists = 0;
    const list = storage.list.bind(storage);
    storage.list = (folder: string) => {
      lists++;
      return list(folder);
    };
    await store.folders();
    lists = 0;
    await store.write('Work/a.md', '# a\n\nnew');
    await store.create({ folder: 'Home', title: 'c' });
    expect(paths(await store.folders())).toEqual(['Home', 'Work']);
    expect(lists).toBe(0);
    const cases: [string, () => Promise<unknown>, string][] = [
      ['a note in a new folder', () => store.write('New/Deep/n.md', '# n'), 'New/Deep'],
      ['a new empty folder', () => store.createFolder('', 'Empty'), 'Empty'],
      ['an attachment folder', () => store.addAttachment(png, 'png', { folder: 'Pictures' }), 'Pictures'],
      ['a folder made outside, seen by the rescan', async () => { await storage.mkdir('Outside'); await store.rescan(); }, 'Outside'],
    ];
    for (const [, change, folder] of cases) {
      await change();
      expect(paths(await store.folders())).toContain(folder);
    }
    await store.renameFolder('Empty', 'Renamed');
    expect(paths(await store.folders())).toEqual(expect.arrayContaining(['Renamed']));
    expect(paths(await store.folders())).not.toContain('Empty');
    await store.close();
  });

  it('builds the tree with counts: notes below each folder, files of the attachment folders', async () => {
    const { store } = await openVault({
      'Work/a.md': 'a',
      'Work/Deep/b.md': 'b',
      'Work/Deep/c.md': '---\narchived: true\n---\nc',
      'Images/x.png': png,
      'Images/y.png': png,
      'Images/notes/n.md': 'n',
      'attachments/sub/z.png': png,
      'Альбом/d.md': 'd',
    });
    await store.storage.mkdir('Empty');
    const tree = await store.folders();
    // Russian collation: Cyrillic names first.
    expect(tree.map((node) => [node.name, node.count, node.system ?? false])).toEqual([
      ['Альбом', 1, false],
      ['attachments', 0, true],
      ['Empty', 0, false],
      ['Images', 3, true],
      ['Work', 2, false],
    ]);
    expect(tree[1].children).toEqual([]);
    expect(tree[4].children.map((node) => [node.path, node.count])).toEqual([['Work/Deep', 1]]);
  });

  it('keeps the counts of a whole count through saves, archiving, moves, the trash and a restore', async () => {
    const { store } = await openVault({ 'Work/a.md': '# a', 'Work/Deep/b.md': '# b', 'Home/c.md': '# c', 'd.md': '# d' });
    const counted = (nodes: { path: string; count: number; children: unknown[] }[]): [string, number][] =>
      nodes.flatMap((node) => [[node.path, node.count] as [string, number], ...counted(node.children as typeof nodes)]);
    /** Every folder's notes that are not archived, counted from the notes themselves. */
    const whole = async () =>
      counted(await store.folders()).map(([path]) => [path, store.notes().filter((note) => !note.archived && note.path.startsWith(`${path}/`)).length]);
    const steps: [string, () => Promise<unknown>][] = [
      ['a save', () => store.write('Work/Deep/b.md', '# b\n\nmore')],
      ['a new note', () => store.create({ folder: 'Work/Deep', title: 'e' })],
      ['archived', () => store.setArchived('Work/a.md', true)],
      ['moved', () => store.move('Home/c.md', 'Work/Deep')],
      ['trashed', () => store.trash('Work/Deep/b.md')],
      ['restored', async () => store.restore(store.listTrash()[0].id)],
      ['back from the archive', () => store.setArchived('Work/a.md', false)],
    ];
    for (const [name, step] of steps) {
      await step();
      expect(counted(await store.folders()), name).toEqual(await whole());
    }
    expect(counted(await store.folders())).toEqual([['Home', 0], ['Work', 4], ['Work/Deep', 3]]);
    await store.close();
  });

  it('creates folders with cleaned, unique names', async () => {
    const { store, storage } = await openVault({ 'Work/x.md': 'x', 'Plan': 'a file' });
    expect(await store.createFolder('', 'Work')).toBe('Work 2');
    expect(await store.createFolder('Work', 'a:b')).toBe('Work/a-b');
    expect(await store.createFolder('', 'Plan')).toBe('Plan 2');
    expect(storage.dirs.has('Work/a-b')).toBe(true);
  });

  it('renames a folder with its notes (links follow), sub-folders and other files', async () => {
    const { store, storage } = await openVault({
      'A/n.md': '# N\n',
      'A/sub/m.md': '# M\n',
      'A/pic.png': png,
      'links.md': '[[A/n]] [[m]] ![](A/pic.png)',
    });
    const result = await store.renameFolder('A', 'B');
    expect(result).toEqual({
      to: 'B',
      updatedLinks: 1,
      moved: [
        { from: 'A/n.md', to: 'B/n.md' },
        { from: 'A/sub/m.md', to: 'B/sub/m.md' },
        { from: 'A/pic.png', to: 'B/pic.png' },
      ],
    });
    expect(storage.paths().filter((path) => !path.startsWith('.pernoka/'))).toEqual([
      'B/n.md', 'B/pic.png', 'B/sub/m.md', 'links.md',
    ]);
    expect(noteFiles(storage)['links.md']).toBe('[[n]] [[m]] ![](A/pic.png)');
    expect([...storage.dirs].filter((dir) => dir.startsWith('A'))).toEqual([]);
    expect(storage.dirs.has('B/sub')).toBe(true);
    expect(store.metaOf('B/sub/m.md')).toBeDefined();
  });

  it('changes nothing for its own name or a move into itself', async () => {
    const { store, storage } = await openVault({ 'A/n.md': 'n', 'A/sub/m.md': 'm' });
    const before = storage.snapshot();
    expect(await store.renameFolder('A', 'A')).toEqual({ to: 'A', updatedLinks: 0, moved: [] });
    expect(await store.moveFolder('A', 'A/sub')).toEqual({ to: 'A', updatedLinks: 0, moved: [] });
    expect(await store.moveFolder('A', 'A')).toEqual({ to: 'A', updatedLinks: 0, moved: [] });
    expect(storage.snapshot()).toEqual(before);
    expect((await store.moveFolder('A/sub', '')).to).toBe('sub');
  });

  it('deletes a folder into its parent: every note and file lands directly there, nothing is lost', async () => {
    const { store, storage } = await openVault({
      'P/A/n.md': 'n',
      'P/A/sub/m.md': 'm',
      'P/A/sub/pic.png': png,
      'P/pic.png': png,
    });
    const result = await store.deleteFolder('P/A', 'notes-to-parent');
    expect(result.trashed).toEqual([]);
    expect(result.moved).toEqual([
      { from: 'P/A/n.md', to: 'P/n.md' },
      { from: 'P/A/sub/m.md', to: 'P/m.md' },
    ]);
    expect(result.removed).toEqual(['P/A/sub/pic.png']);
    expect(result.movedFiles).toEqual([{ from: 'P/A/sub/pic.png', to: 'P/pic 2.png' }]);
    expect(storage.paths().filter((path) => !path.startsWith('.pernoka/'))).toEqual(['P/m.md', 'P/n.md', 'P/pic 2.png', 'P/pic.png']);
    expect([...storage.dirs].some((dir) => dir.startsWith('P/A'))).toBe(false);
  });

  it('deletes a folder into the trash, its attachments with its notes, each restorable', async () => {
    const { store, storage } = await openVault({ 'A/n.md': '# N\n', 'A/sub/pic.png': png });
    const result = await store.deleteFolder('A');
    expect(result).toMatchObject({ trashed: ['A/n.md'], moved: [], removed: ['A/sub/pic.png'], movedFiles: [] });
    expect(storage.paths().filter((path) => !path.startsWith('.pernoka/'))).toEqual([]);
    const titles = store.listTrash().map((entry) => entry.title).sort();
    expect(titles).toEqual(['N', 'pic']);
    const picture = store.listTrash().find((entry) => entry.title === 'pic')!;
    expect(await store.restore(picture.id)).toBe('A/sub/pic.png');
    expect(storage.snapshot()['A/sub/pic.png']).toBe(new TextDecoder().decode(png));
  });
});
