// Notes written into the vault folder by other programs while the app runs, on the desktop storage
// over the fake host (which keeps one listing of the vault until it is told to look again).
import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { DesktopVaultStorage } from '../../src/host/vault-storage';
import { StorageBlock } from '../../src/screens/settings/StorageBlock';
import { startFakeHostWithVault } from '../fake-host/use-fake-host';
import { mountWithApp } from '../shell/render';
import { fakeAppHost, makeController, settle } from './fake-app-host';

const ROOT = '/home/user/Заметки';
const running: { dispose(): void }[] = [];

afterEach(() => {
  cleanup();
  for (const controller of running.splice(0)) controller.dispose();
  setBridgeTransport(null);
});

async function desktopVault(files: Record<string, string>) {
  const fake = startFakeHostWithVault(ROOT);
  for (const [path, text] of Object.entries(files)) fake.fs.addFile(`${ROOT}/${path}`, text);
  const host = fakeAppHost({ prefs: { onboarded: true }, vaults: { local: new DesktopVaultStorage(ROOT) } });
  const { controller } = makeController(host);
  running.push(controller);
  await controller.boot();
  await settle(controller);
  // A save of the app's own: the storage keeps its listing up to date with it, and holds it on.
  await controller.vaultRef!.write('Старая.md', '# Старая\n\nодно два три');
  await settle(controller);
  return { fake, controller };
}

/** 120 notes written by another program, and one note of the app's rewritten there with its time kept. */
function writeFromOutside(fake: ReturnType<typeof startFakeHostWithVault>) {
  for (let i = 0; i < 120; i++) fake.fs.addFile(`${ROOT}/Извне/заметка ${i}.md`, `# Заметка ${i}\n\nтекст ${i}`);
  const old = `${ROOT}/Старая.md`;
  fake.fs.addFile(old, '# Старая\n\nдругой текст из пяти слов', { mtime: fake.fs.stat(old).mtime ?? 0 });
}

const listed = (controller: Awaited<ReturnType<typeof desktopVault>>['controller']) => {
  const notes = controller.getState().notes;
  const old = notes.find((note) => note.path === 'Старая.md');
  return { count: notes.length, snippet: old?.snippet, words: old?.wordCount };
};

describe('notes added on disk while the app runs', () => {
  it('the rebuild button reads the folder from disk: every note is listed, a changed one with its new text', async () => {
    const { fake, controller } = await desktopVault({ 'Первая.md': '# Первая\n' });
    expect(listed(controller).count).toBe(2);
    // The settings page is open (its mount boots the controller, which opens the vault) when they come.
    await mountWithApp(<StorageBlock />, controller);
    await act(() => settle(controller));
    writeFromOutside(fake);
    const button = screen.getByRole('button', { name: 'Перестроить индекс' });
    await act(async () => void fireEvent.click(button));
    await waitFor(() => expect(listed(controller)).toEqual({ count: 122, snippet: 'другой текст из пяти слов', words: 6 }));
    expect(controller.getState().folders.map((folder) => [folder.path, folder.count])).toContainEqual(['Извне', 120]);
  });

  it('the rescan of a window coming back lists them', async () => {
    const { fake, controller } = await desktopVault({ 'Первая.md': '# Первая\n' });
    for (let i = 0; i < 120; i++) fake.fs.addFile(`${ROOT}/Извне/заметка ${i}.md`, `# Заметка ${i}\n\nтекст ${i}`);
    fake.fs.addFile(`${ROOT}/Старая.md`, '# Старая\n\nдругой текст');
    expect(await controller.rescanVault()).toBe(true);
    await settle(controller);
    expect(listed(controller)).toEqual({ count: 122, snippet: 'другой текст', words: 3 });
  });
});
