import { describe, expect, it } from 'vitest';
import type { HostFolder } from '../../src/host/import-folder';
import { pickImportFolder } from '../../src/host/import-folder';
import { errorTextsFor } from '../../src/i18n';
import { ATTACHMENT_SIZE_LIMIT, applyImport, convertPickedFiles } from '../../src/import';
import { readHostFolder, withLeftOut } from '../../src/screens/import/host-folder';
import { noteFiles, openVault } from '../notes/helpers';
import { utf8 } from './fixtures';

const asked = vi.hoisted(() => [] as [string, unknown][]);
const answers = vi.hoisted(() => new Map<string, unknown>());
vi.mock('../../src/host/bridge', () => ({
  invoke: async (command: string, args: unknown) => {
    asked.push([command, args]);
    return answers.get(command);
  },
}));

const ROOT = '/home/user/Документы/MyVault';
const DENIED = 'Permission denied (os error 13)';
const texts = errorTextsFor('ru').errors;

/** A picked folder as the host gives it: files by path (bytes, or the host's error text), sizes as listed. */
function hostFolder(files: Record<string, Uint8Array | string>, sizes: Record<string, number>, unreadable: HostFolder['unreadable']): HostFolder {
  return {
    name: 'MyVault',
    files: Object.entries(files).map(([path, content]) => ({ path, size: sizes[path] ?? (typeof content === 'string' ? 0 : content.length) })),
    unreadable,
    async read(paths) {
      return paths.map((path) => {
        const content = files[path];
        return typeof content === 'string' ? { error: content } : Uint8Array.from(content);
      });
    },
  };
}

describe('a picked folder read through the host', () => {
  it('asks for the tree with what cannot be read listed, and names each such entry by its own path', async () => {
    answers.set('plugin:dialog|open_import_folder', ROOT);
    answers.set('plugin:fs|read_tree', [
      { path: 'Notes', isFile: false, isDirectory: true, isSymlink: false, size: 0 },
      { path: 'Notes/a.md', isFile: true, isDirectory: false, isSymlink: false, size: 3 },
      { path: 'Notes/link.md', isFile: false, isDirectory: false, isSymlink: true, size: 9 },
      { path: 'Closed/inner.md', isFile: false, isDirectory: false, isSymlink: false, size: 0, unreadable: `${ROOT}/Closed/inner.md: ${DENIED}` },
      { path: 'lost+found', isFile: false, isDirectory: true, isSymlink: false, size: 0, unreadable: `${ROOT}/lost+found: ${DENIED}` },
    ]);
    const folder = await pickImportFolder('Папка');
    expect(asked.find(([command]) => command === 'plugin:fs|read_tree')?.[1]).toEqual({ path: ROOT, listUnreadable: true });
    expect(folder?.name).toBe('MyVault');
    expect(folder?.files).toEqual([{ path: 'Notes/a.md', size: 3 }]);
    expect(folder?.unreadable).toEqual([
      { path: 'Closed/inner.md', folder: false, reason: DENIED },
      { path: 'lost+found', folder: true, reason: DENIED },
    ]);
  });

  it('counts every file and folder left out as skipped, so the result is the partial one', async () => {
    const folder = hostFolder(
      {
        'Top.md': utf8('# Top'),
        'Notes/a.md': utf8('# A'),
        'Video/big.mov': utf8('x'),
        'Notes/locked.md': DENIED,
        'Notes/broken.md': 'Input/output error (os error 5)',
      },
      { 'Video/big.mov': ATTACHMENT_SIZE_LIMIT + 1 },
      [
        { path: 'lost+found', folder: true, reason: DENIED },
        { path: 'Odd', folder: false, reason: DENIED },
        // Another application's folder is left out of the import anyway: no skip of its own.
        { path: '.obsidian', folder: true, reason: DENIED },
      ],
    );
    const read = await readHostFolder(folder, texts);
    expect([...read.files.keys()]).toEqual(['MyVault/Top.md', 'MyVault/Notes/a.md']);
    const bundle = withLeftOut(await convertPickedFiles('obsidian', read.files), read);
    const { store, storage } = await openVault({});
    const result = await applyImport(store, bundle);

    expect(Object.keys(noteFiles(storage)).sort()).toEqual(['Notes/a.md', 'Top.md']);
    expect(result).toMatchObject({ imported: 2, skipped: 5, message: 'Импортировано 2 · Пропущено 5 — показать' });
    expect(result.skips).toEqual([
      { path: 'lost+found', reason: 'no-access' },
      { path: 'Odd', reason: 'no-access' },
      { path: 'Video/big.mov', reason: 'too-large' },
      { path: 'Notes/locked.md', reason: 'no-access' },
      { path: 'Notes/broken.md', reason: 'unreadable' },
    ]);
    expect(result.warnings).toEqual([
      `lost+found: папка не читается — её импорт пропускает (${DENIED})`,
      `Odd: ${DENIED}`,
      'Video/big.mov: файл больше 200 МБ — его импорт пропускает',
      `Notes/locked.md: ${DENIED}`,
      'Notes/broken.md: Input/output error (os error 5)',
    ]);
  });

  it('a folder read whole imports as before, with nothing skipped', async () => {
    const read = await readHostFolder(hostFolder({ 'a.md': utf8('a') }, {}, []), texts);
    const bundle = withLeftOut(await convertPickedFiles('folder', read.files), read);
    expect(bundle.skips).toBeUndefined();
    const { store } = await openVault({});
    expect(await applyImport(store, bundle)).toMatchObject({ imported: 1, skipped: 0, warnings: [] });
  });
});
