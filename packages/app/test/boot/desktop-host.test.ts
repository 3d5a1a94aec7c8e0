import { afterEach, describe, expect, it } from 'vitest';
import { buildDesktopHost } from '../../src/boot/desktop-host';
import type { AuthCallback } from '../../src/boot/host-types';
import { setBridgeTransport } from '../../src/host/bridge';
import { IntentQueue, subscribeOpenFiles } from '../../src/intents';
import { HostFailure } from '../fake-host/wire';
import { startFakeHost, startFakeHostWithVault } from '../fake-host/use-fake-host';

afterEach(() => setBridgeTransport(null));

const ticks = async (n = 10) => {
  for (let i = 0; i < n; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};

const parse = (link: string): AuthCallback | null => {
  const url = new URL(link);
  if (url.host !== 'auth') return null;
  return {
    error: null,
    magicToken: url.searchParams.get('token'),
    accessToken: null,
    refreshToken: null,
    expiresIn: null,
    nonce: url.searchParams.get('nonce'),
  };
};

describe('the host object', () => {
  it('describes a Linux host as "windows" while naming its real system, with the stored locale and hotkey', async () => {
    const fake = startFakeHost({ os: 'linux' });
    fake.stores.seed('prefs.json', { locale: 'en', 'desktop.globalHotkey': 'Ctrl+Shift+Space' });
    const record = await buildDesktopHost();
    expect(record.host.platform.kind).toBe('windows');
    expect(record.host.platform.os).toBe('linux');
    expect(record.host.platform.version).toBe('0.2.0');
    expect(record.host.platform.window.chrome).toBe('custom');
    expect(record.host.platform.biometrics).toBeNull();
    expect(record.locale).toBe('en');
    expect(record.strings.tray.quit).toBe('Quit');
    expect(record.hotkeyAccelerator).toBe('Ctrl+Shift+Space');
    expect(record.host.cloudBaseUrl).toMatch(/^https:\/\/[^/]+\/api\/v1$/);
  });

  it('comes up with Russian and the default hotkey when the preferences cannot be read', async () => {
    const fake = startFakeHost();
    fake.override('plugin:store|load', () => {
      throw new HostFailure('prefs.json: Permission denied (os error 13)');
    });
    const record = await buildDesktopHost();
    expect(record.locale).toBe('ru');
    expect(record.hotkeyAccelerator).toBe('Ctrl+Alt+N');
    expect(await record.host.restoreVault()).toBeNull();
  });

  it('opens an attachment only inside an open vault and only under the vault path rules', async () => {
    const fake = startFakeHostWithVault('/home/user/Заметки');
    fake.fs.addFile('/home/user/Заметки/Images/фото.png', 'png');
    const { host } = await buildDesktopHost();
    expect(await host.openAttachment('../секрет.txt')).toBe(false);
    expect(await host.openAttachment('Images/фото.png')).toBe(true);
    expect(fake.opened).toEqual([{ kind: 'path', target: '/home/user/Заметки/Images/фото.png' }]);
    fake.vaultRoot = null;
    expect(await host.openAttachment('Images/фото.png')).toBe(false);
  });

  it('remembers nothing when the folder choice is cancelled, and the chosen folder as given', async () => {
    const fake = startFakeHost();
    fake.fs.addDir('/home/user/Папка');
    const { host } = await buildDesktopHost();
    expect(await host.platform.pickVaultDirectory()).toBeNull();
    expect(fake.stores.contents('prefs.json')).toEqual({});
    fake.dialogAnswers.push('/home/user/./Папка');
    const storage = await host.platform.pickVaultDirectory();
    expect(storage).not.toBeNull();
    expect(fake.stores.contents('prefs.json')).toMatchObject({ 'desktop.vaultPath.local': '/home/user/./Папка' });
    const dialog = fake.calls.find((call) => call.command === 'plugin:dialog|open');
    expect(dialog?.args).toMatchObject({ directory: true, multiple: false, title: 'Где хранить заметки', acceptLabel: 'Открыть', cancelLabel: 'Отмена' });
  });

  it('asks for the folder dialogs in the app\'s language: the title and both buttons', async () => {
    const fake = startFakeHost();
    fake.stores.seed('prefs.json', { locale: 'en' });
    const { host } = await buildDesktopHost();
    await host.platform.pickVaultDirectory();
    await host.platform.pickSyncFolder?.('Folder copy');
    const asked = fake.calls.filter((call) => call.command === 'plugin:dialog|open').map((call) => call.args);
    expect(asked).toEqual([
      { directory: true, multiple: false, title: 'Where to keep your notes', acceptLabel: 'Open', cancelLabel: 'Cancel' },
      { directory: true, multiple: false, title: 'Folder copy', acceptLabel: 'Open', cancelLabel: 'Cancel' },
    ]);
  });

  it('takes the first acceptable sign-in link, and null when the host refuses', async () => {
    const fake = startFakeHost();
    fake.pendingLinks = ['pernoka://other?x=1', 'pernoka://auth?token=t1&nonce=n1', 'pernoka://auth?token=t2'];
    const { host } = await buildDesktopHost({ parseAuthCallback: parse });
    expect(await host.takeInitialAuthCallback()).toMatchObject({ magicToken: 't1', nonce: 'n1' });
    expect(fake.pendingLinks).toEqual([]);
    fake.override('auth_take', () => {
      throw new HostFailure('сбой');
    });
    expect(await host.takeInitialAuthCallback()).toBeNull();
  });

  it('hands on announced sign-in links and empties the host list for them', async () => {
    const fake = startFakeHost();
    const { host } = await buildDesktopHost({ parseAuthCallback: parse });
    const got: AuthCallback[] = [];
    const stop = host.onAuthCallback((callback) => got.push(callback));
    await ticks();
    fake.pendingLinks = ['pernoka://auth?token=t3'];
    fake.emit('pernoka://auth-callback', 'pernoka://auth?token=t3');
    fake.emit('pernoka://auth-callback', 'pernoka://other');
    await ticks();
    expect(got.map((callback) => callback.magicToken)).toEqual(['t3']);
    expect(fake.pendingLinks).toEqual([]);
    stop();
  });
});

describe('intents', () => {
  it('turns one event with two files into two intents, handed on once the shell listens', async () => {
    const fake = startFakeHost();
    const queue = new IntentQueue();
    const stop = subscribeOpenFiles(queue);
    fake.openFiles({ '/home/user/a.md': '# a', '/home/user/b.txt': 'b' });
    await ticks();
    expect(queue.size).toBe(2);
    const seen: unknown[] = [];
    const off = queue.onIntent((intent) => seen.push(intent));
    expect(seen).toEqual([
      { kind: 'open-file', path: '/home/user/a.md' },
      { kind: 'open-file', path: '/home/user/b.txt' },
    ]);
    queue.deliver({ kind: 'new-note' });
    expect(seen).toHaveLength(3);
    off();
    queue.deliver({ kind: 'open-note', id: 'a.md' });
    expect(queue.takeInitial()).toEqual({ kind: 'open-note', id: 'a.md' });
    expect(queue.takeInitial()).toBeNull();
    stop();
  });
});
