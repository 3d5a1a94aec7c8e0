// The automatic renames of notes after their titles, as the controller runs them: each note's rename
// stands on its own, and titles in any script name files the file system takes.
import { describe, expect, it } from 'vitest';
import { errorTextsFor, stringsFor } from '../../src/i18n';
import { createNoteTransfer } from '../../src/transfer';
import type { MemoryVaultStorage } from '../../src/vault';
import { queueFile, settle, vaultsForEachTest } from './fake-app-host';

const ru = stringsFor('ru');
const errors = errorTextsFor('ru').errors;
const vault = vaultsForEachTest();
const withTransfer = vaultsForEachTest({ store: { renameDelayMs: 0 }, seams: () => ({ transfer: createNoteTransfer() }) });

const notePaths = (storage: MemoryVaultStorage) => storage.paths().filter((path) => !path.startsWith('.pernoka/')).sort();

/** The storage refuses file names longer than 255 bytes, as the usual file systems do. */
function limitNames(storage: MemoryVaultStorage): void {
  const tooLong = (path: string) => path.split('/').some((segment) => new TextEncoder().encode(segment).length > 255);
  const refuse = (path: string) => {
    if (tooLong(path)) throw new Error(`${path}: File name too long (os error 36)`);
  };
  const write = storage.write.bind(storage);
  const rename = storage.rename.bind(storage);
  const mkdir = storage.mkdir.bind(storage);
  storage.write = async (path, data) => (refuse(path), write(path, data));
  storage.rename = async (from, to) => (refuse(to), rename(from, to));
  storage.mkdir = async (path) => (refuse(path), mkdir(path));
}

describe('a run of automatic renames', () => {
  it('keeps the renames that succeeded when another one of the run fails, and tells the failure once', async () => {
    const { controller, storage, toasts } = await vault({
      'a.md': '# Альфа',
      'b.md': '# Бета',
      'c.md': '# Гамма',
      'links.md': '# Ссылки\n\n[[a]] и [[c]]',
    });
    controller.patch({ lastOpened: ['c.md'] });
    controller.openNote('a.md');
    const rename = storage.rename.bind(storage);
    storage.rename = async (from, to) => {
      if (from === 'b.md') throw new Error('b.md: Permission denied (os error 13)');
      return rename(from, to);
    };
    for (const [path, title] of [['a.md', 'Альфа'], ['b.md', 'Бета'], ['c.md', 'Гамма']]) await controller.save(path, `# ${title}\n\nтекст`);
    await controller.flushRenamesNow(true);
    await settle(controller);

    expect(notePaths(storage)).toEqual(['b.md', 'links.md', 'Альфа.md', 'Гамма.md']);
    const state = controller.getState();
    expect(state.route).toEqual({ name: 'note', id: 'Альфа.md' });
    expect(state.lastOpened).toContain('Гамма.md');
    expect(state.lastOpened).not.toContain('c.md');
    expect(controller.recentRenames.get('c.md')).toBe('Гамма.md');
    expect(state.notes.map((note) => note.path).sort()).toEqual(['b.md', 'links.md', 'Альфа.md', 'Гамма.md']);
    const queued = queueFile(storage)?.changes.map((change) => `${change.kind} ${change.path}`);
    expect(queued).toEqual(expect.arrayContaining(['delete a.md', 'put Альфа.md', 'delete c.md', 'put Гамма.md']));
    expect(toasts.map((toast) => toast.message)).toEqual([
      ru.library.noteRenameFailed('b', 'b.md: Permission denied (os error 13)'),
      errors.linksUpdated(2),
    ]);

    // The next save brings the same failure again: it was told already.
    await controller.save('b.md', '# Бета\n\nещё текст');
    await controller.flushRenamesNow(true);
    expect(toasts).toHaveLength(2);
  });
});

describe('long titles in other scripts', () => {
  const titles = [
    ['Chinese', '关于下一季度产品路线图与团队协作方式的详细讨论记录'.repeat(4)],
    ['Japanese', 'きょうのかいぎでけっていしたことのまとめとつぎのステップ'.repeat(4)],
    ['Hindi', 'अगली तिमाही की उत्पाद योजना पर विस्तृत चर्चा के नोट्स '.repeat(3)],
  ];

  it.each(titles)('%s: the note takes its title as file name, duplicates, goes to the trash and back, and imports', async (_script, title) => {
    const { controller, storage, toasts } = await withTransfer({ 'note.md': '# заметка' });
    limitNames(storage);
    expect(new TextEncoder().encode(title).length).toBeGreaterThan(255);

    await controller.save('note.md', `# ${title}\n\nтекст`);
    await controller.flushRenamesNow(true);
    const renamed = controller.recentRenames.get('note.md');
    expect(renamed).toBeDefined();
    expect(notePaths(storage)).toEqual([renamed]);
    expect(title.startsWith(renamed!.slice(0, -'.md'.length))).toBe(true);

    await controller.duplicate(renamed!);
    const copy = renamed!.replace(/\.md$/, ' 2.md');
    expect(notePaths(storage)).toEqual([renamed, copy].sort());

    // The trash puts its entry's id before the name and still fits the limit; the restore brings the whole name back.
    await controller.trashNote(copy);
    expect(notePaths(storage)).toEqual([renamed]);
    await controller.restoreFromTrash(controller.getState().trash[0].id);
    expect(notePaths(storage)).toEqual([renamed, copy].sort());

    const imported = await controller.importNoteBytes(new Map([[`${title}.md`, new TextEncoder().encode('из файла')]]), '');
    expect(imported).toHaveLength(1);
    expect(notePaths(storage)).toHaveLength(3);
    expect(toasts.map((toast) => toast.message)).toEqual([errors.noteTrashed, ru.library.droppedImported(1)]);
  });
});
