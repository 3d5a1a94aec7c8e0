import { afterEach, describe, expect, it } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { DesktopVaultStorage } from '../../src/host/vault-storage';
import { NoteStore } from '../../src/notes';
import { startFakeHostWithVault } from '../fake-host/use-fake-host';

const ROOT = '/home/user/Заметки';

afterEach(() => {
  setBridgeTransport(null);
});

describe('the note store on the desktop storage (fake host)', () => {
  it('creates, renames with links, trashes, restores, moves folders and reopens from its snapshot', async () => {
    const host = startFakeHostWithVault(ROOT);
    host.fs.addFile(`${ROOT}/Work/old.md`, new TextEncoder().encode('draft'));
    host.fs.addFile(`${ROOT}/links.md`, new TextEncoder().encode('see [[old|the plan]]'));
    let t = Date.UTC(2026, 0, 5);
    const now = () => t;
    const store = await NoteStore.open(new DesktopVaultStorage(ROOT), { now });
    expect(store.unreadable).toBe(false);
    expect(store.notes()).toHaveLength(2);

    await store.write('Work/old.md', '# Plan: 2026\n\ntext');
    t += 2000;
    expect(await store.flushRenames()).toMatchObject([{ to: 'Work/Plan- 2026.md', updatedLinks: 1 }]);
    expect(host.fs.textAt(`${ROOT}/links.md`)).toBe('see [[Plan- 2026|the plan]]');
    expect(host.fs.textAt(`${ROOT}/Work/old.md`)).toBeNull();

    const note = await store.create({ folder: 'Work', title: 'Второй' });
    const undo = await store.trash(note.path);
    expect(host.fs.textAt(`${ROOT}/${note.path}`)).toBeNull();
    await undo.onAction();
    expect(host.fs.textAt(`${ROOT}/Work/Второй.md`)).toBe('# Второй\n\n');

    const moved = await store.renameFolder('Work', 'Дела');
    expect(moved.moved.map((m) => m.to).sort()).toEqual(['Дела/Plan- 2026.md', 'Дела/Второй.md']);
    expect(host.fs.textAt(`${ROOT}/links.md`)).toBe('see [[Plan- 2026|the plan]]');
    await store.persist();

    const again = await NoteStore.open(new DesktopVaultStorage(ROOT), { now });
    expect(again.notes().map((n) => n.path).sort()).toEqual(['links.md', 'Дела/Plan- 2026.md', 'Дела/Второй.md']);
    expect(host.fs.textAt(`${ROOT}/.pernoka/rename.journal.json`)).toBeNull();
  });
});
