import { describe, expect, it } from 'vitest';
import type { AppController } from '../../src/controller';
import { stringsFor } from '../../src/i18n';
import { vaultsForEachTest, makeController, queueFile, settle } from './fake-app-host';

const ru = stringsFor('ru');
const vault = vaultsForEachTest();

const userFiles = (storage: { paths(): string[] }) => storage.paths().filter((path) => !path.startsWith('.pernoka/')).sort();
const queued = (storage: Parameters<typeof queueFile>[0]) => queueFile(storage)?.changes.map((c) => `${c.kind} ${c.path}`) ?? [];

describe('the folder tree', () => {
  it('expands every ancestor of an opened folder once, and toggles one folder', async () => {
    const { controller } = await vault({ 'a/b/c/n.md': '# n' });
    controller.openFolder('a/b/c');
    controller.openFolder('a/b/c');
    expect(controller.getState().expandedFolders).toEqual(['a', 'a/b', 'a/b/c']);
    const before = controller.getState();
    controller.toggleFolderExpanded('a/b', true);
    expect(controller.getState()).toBe(before);
    controller.toggleFolderExpanded('a/b', false);
    controller.toggleFolderExpanded('x', true);
    expect(controller.getState().expandedFolders).toEqual(['a', 'a/b/c', 'x']);
  });

  it('an attachment folder shows its files, and a listing that ends after the user left is dropped', async () => {
    const { controller, storage } = await vault({ 'Images/a.png': 'png', 'Работа/n.md': '# n' });
    controller.openFolder('Images');
    await settle(controller);
    expect(controller.getState().folderFiles.map((file) => file.path)).toEqual(['Images/a.png']);
    const list = storage.list.bind(storage);
    let release = () => undefined as void;
    storage.list = async (folder) => {
      await new Promise<void>((resolve) => (release = resolve));
      return list(folder);
    };
    const loading = controller.loadFolderFiles('Images');
    controller.openFolder('Работа');
    release();
    await loading;
    expect(controller.getState()).toMatchObject({ folder: 'Работа', folderFiles: [] });
  });

  it('a scope clears the folder and tag filters and leaves the route', async () => {
    const { controller } = await vault({ 'a/n.md': '# n' });
    controller.openFolder('a');
    controller.setScope('pinned');
    expect(controller.getState()).toMatchObject({ scope: 'pinned', folder: null, tag: null, route: { name: 'list', folder: 'a' } });
  });

  it('keeps a sort mode per folder, the empty key for all notes, and stores the map', async () => {
    const { controller, host } = await vault();
    expect(controller.sortModeFor(null)).toBe('updated');
    controller.setSortMode(null, 'title');
    controller.setSortMode('Работа', 'manual');
    expect([controller.sortModeFor(null), controller.sortModeFor(''), controller.sortModeFor('Работа'), controller.sortModeFor('Дом')]).toEqual([
      'title',
      'title',
      'manual',
      'updated',
    ]);
    await settle(controller);
    expect(host.prefs.values.get('list.sort')).toEqual({ '': 'title', Работа: 'manual' });
  });
});

describe('creating, renaming and moving folders', () => {
  it.each([
    ['', 'Работа', 'Работа', ['Работа']],
    ['', 'Дом', 'Дом 2', ['Дом 2']],
    ['Дом', 'Планы', 'Дом/Планы', ['Дом', 'Дом/Планы']],
  ])('creates %j + %j as %j and opens it', async (parent, name, path, expanded) => {
    const { controller, storage } = await vault({ 'Дом/n.md': '# n' });
    expect(await controller.createFolder(parent, name)).toBe(path);
    expect(await storage.stat(path)).not.toBeNull();
    expect(controller.getState()).toMatchObject({ folder: path, route: { name: 'list', folder: path }, expandedFolders: expanded });
    expect(controller.getState().folders.some((node) => node.path === path || node.children.some((child) => child.path === path))).toBe(true);
  });

  it('renames a folder with an open note in it: the note stays open under its new path, the filter follows', async () => {
    const { controller, storage } = await vault({ 'A/B/n.md': '# n', 'A/pic.png': 'png', 'other.md': '# другая' });
    controller.openFolder('A/B');
    controller.openNote('A/B/n.md');
    expect(await controller.renameFolder('A', 'Z')).toBe('Z');
    await settle(controller);
    expect(controller.getState()).toMatchObject({ route: { name: 'note', id: 'Z/B/n.md' }, folder: 'Z/B', expandedFolders: ['Z', 'Z/B'] });
    expect(controller.getState().lastOpened).toEqual(['Z/B/n.md']);
    expect(userFiles(storage)).toEqual(['Z/B/n.md', 'Z/pic.png', 'other.md']);
    expect(queued(storage)).toEqual(['delete A/B/n.md', 'put Z/B/n.md', 'delete A/pic.png', 'put Z/pic.png']);
    // A save still aimed at the old path lands on the new one.
    await controller.save('A/B/n.md', '# n\n\nещё');
    expect(storage.snapshot()['Z/B/n.md']).toContain('ещё');
    expect(userFiles(storage)).not.toContain('A/B/n.md');
  });

  it('moves a folder, and moving it into itself or below itself changes nothing', async () => {
    const { controller, storage } = await vault({ 'A/sub/n.md': '# n', 'B/m.md': '# m' });
    expect(await controller.moveFolder('A', 'A/sub')).toBe('A');
    expect(await controller.moveFolder('A', 'A')).toBe('A');
    expect(userFiles(storage)).toEqual(['A/sub/n.md', 'B/m.md']);
    expect(await controller.moveFolder('A', 'B')).toBe('B/A');
    expect(userFiles(storage)).toEqual(['B/A/sub/n.md', 'B/m.md']);
    expect(controller.getState().notes.map((note) => note.path).sort()).toEqual(['B/A/sub/n.md', 'B/m.md']);
  });

  it('says how many links were rewritten', async () => {
    const { controller, toasts } = await vault({ 'A/n.md': '# n', 'other.md': 'см. [[A/n]]' });
    expect(await controller.renameFolder('A', 'Z')).toBe('Z');
    expect(toasts.map((toast) => toast.message)).toContain(ru.errors.linksUpdated(1));
  });

  it('counts the notes whose Markdown links were rewritten with those of wiki links', async () => {
    const { controller, storage, toasts } = await vault({
      'Журнал/Погода.md': '# Погода',
      'wiki.md': 'см. [[Журнал/Погода]]',
      'md.md': 'см. [погоду](%D0%96%D1%83%D1%80%D0%BD%D0%B0%D0%BB/%D0%9F%D0%BE%D0%B3%D0%BE%D0%B4%D0%B0.md#Утро)',
    });
    expect(await controller.renameFolder('Журнал', 'Дневник')).toBe('Дневник');
    expect(toasts.map((toast) => toast.message)).toContain(ru.errors.linksUpdated(2));
    expect(storage.snapshot()['md.md']).toBe('см. [погоду](%D0%94%D0%BD%D0%B5%D0%B2%D0%BD%D0%B8%D0%BA/%D0%9F%D0%BE%D0%B3%D0%BE%D0%B4%D0%B0.md#Утро)');
  });
});

describe('deleting a folder', () => {
  it('moves its notes and files to the trash, says so, and leaves the folder and its open note', async () => {
    const { controller, storage, toasts } = await vault({ 'A/n1.md': '# n1', 'A/sub/n2.md': '# n2', 'A/pic.png': 'png', 'keep.md': '# k' });
    controller.openFolder('A/sub');
    controller.openNote('A/sub/n2.md');
    expect(await controller.deleteFolder('A')).toBe(2);
    await settle(controller);
    expect(controller.getState()).toMatchObject({ folder: null, route: { name: 'list' }, expandedFolders: [] });
    expect(userFiles(storage)).toEqual(['keep.md']);
    expect(controller.getState().trash).toHaveLength(3);
    expect(queued(storage).sort()).toEqual(['delete A/n1.md', 'delete A/pic.png', 'delete A/sub/n2.md']);
    expect(toasts.at(-1)?.message).toBe('Папка удалена · 2 заметки в корзине');
  });

  it('in mode "notes-to-parent" moves notes and files up a level, shows no toast and answers 0', async () => {
    const { controller, storage, toasts } = await vault({ 'P/A/n.md': '# n', 'P/A/pic.png': 'png', 'P/n.md': '# другая n' });
    controller.openNote('P/A/n.md');
    const before = toasts.length;
    expect(await controller.deleteFolder('P/A', 'notes-to-parent')).toBe(0);
    await settle(controller);
    expect(toasts.length).toBe(before);
    expect(userFiles(storage)).toEqual(['P/n 2.md', 'P/n.md', 'P/pic.png']);
    expect(controller.getState().route).toEqual({ name: 'note', id: 'P/n 2.md' });
    // Files that moved up are moves for sync as well, not removals.
    expect(queued(storage)).toEqual(['delete P/A/n.md', 'put P/n 2.md', 'delete P/A/pic.png', 'put P/pic.png']);
  });

  it.each([
    ['ru', 1, 'Папка удалена · 1 заметка в корзине'],
    ['ru', 5, 'Папка удалена · 5 заметок в корзине'],
    ['en', 1, 'Folder deleted · 1 note moved to trash'],
    ['en', 3, 'Folder deleted · 3 notes moved to trash'],
  ] as const)('in %s, %i trashed notes read %j', async (locale, count, text) => {
    const files = Object.fromEntries(Array.from({ length: count }, (_, i) => [`A/n${i}.md`, `# n${i}`]));
    const { controller, toasts } = await vault(files);
    controller.setLocale(locale);
    expect(await controller.deleteFolder('A')).toBe(count);
    expect(toasts.at(-1)?.message).toBe(text);
  });
});

describe('failures of folder operations', () => {
  const noSpace = () => Object.assign(new Error('write failed'), { name: 'QuotaExceededError' });
  it.each([
    ['create', (c: AppController) => c.createFolder('', 'Новая'), 'mkdir', ru.library.folderCreateFailed],
    ['rename', (c: AppController) => c.renameFolder('A', 'Z'), 'mkdir', ru.library.folderRenameFailed],
    ['move', (c: AppController) => c.moveFolder('A', 'B'), 'mkdir', ru.library.folderMoveFailed],
  ] as const)('%s: the operation\'s own text, with the reason when one is known', async (_name, run, method, text) => {
    const { controller, storage, toasts } = await vault({ 'A/n.md': '# n', 'B/m.md': '# m' });
    const original = storage[method].bind(storage);
    storage[method] = async () => {
      throw new Error('сбой');
    };
    expect(await run(controller)).toBeNull();
    expect(toasts.at(-1)?.message).toBe(text);
    storage[method] = async () => {
      throw noSpace();
    };
    expect(await run(controller)).toBeNull();
    expect(toasts.at(-1)?.message).toBe(`${text} · ${ru.errors.noSpace}`);
    storage[method] = original;
  });

  it('deleting: a trash that cannot be written says so and answers 0', async () => {
    const { controller, storage, toasts } = await vault({ 'A/n.md': '# n' });
    storage.mkdir = async () => {
      throw new Error('сбой');
    };
    expect(await controller.deleteFolder('A')).toBe(0);
    expect(toasts.at(-1)?.message).toBe(ru.library.folderDeleteFailed);
    expect(userFiles(storage)).toEqual(['A/n.md']);
  });

  it('without a vault every operation says the folder is unavailable', async () => {
    const { controller, toasts } = makeController();
    expect(await controller.createFolder('', 'x')).toBeNull();
    expect(await controller.renameFolder('a', 'b')).toBeNull();
    expect(await controller.moveFolder('a', 'b')).toBeNull();
    expect(await controller.deleteFolder('a')).toBe(0);
    expect(toasts.map((toast) => toast.message)).toEqual(Array(4).fill(ru.errors.folderUnavailable));
  });
});
