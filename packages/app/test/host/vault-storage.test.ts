import { afterEach } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { DesktopVaultStorage, openVaultFolder, queryVaultRoot } from '../../src/host/vault-storage';
import { startFakeHost, startFakeHostWithVault } from '../fake-host/use-fake-host';
import { HostFailure } from '../fake-host/wire';

const ROOT = '/home/user/Заметки';
const bytes = (text: string) => new TextEncoder().encode(text);
const text = (data: Uint8Array | null) => (data === null ? null : new TextDecoder().decode(data));

afterEach(() => {
  setBridgeTransport(null);
});

describe('DesktopVaultStorage', () => {
  it.each([
    ['', 'пустой путь внутри vault’а'],
    ['/etc/passwd', 'путь должен быть относительным: /etc/passwd'],
    ['\\\\srv\\share', 'путь должен быть относительным: \\\\srv\\share'],
    ['a//b', 'недопустимый сегмент пути: a//b'],
    ['notes/', 'недопустимый сегмент пути: notes/'],
    ['a/./b', 'недопустимый сегмент пути: a/./b'],
    ['..', 'недопустимый сегмент пути: ..'],
    ['a/../../x', 'недопустимый сегмент пути: a/../../x'],
    ['C:/x', 'недопустимый сегмент пути: C:'],
    ['a\\b/c.md', 'недопустимый сегмент пути: a\\b'],
  ])('refuses %j with the page text before any host call', async (path, message) => {
    const host = startFakeHostWithVault(ROOT);
    const storage = new DesktopVaultStorage(ROOT);
    expect(() => storage.absolute(path)).toThrow(message);
    for (const call of [
      () => storage.read(path),
      () => storage.write(path, bytes('x')),
      () => storage.remove(path),
      () => storage.stat(path),
      () => storage.mkdir(path),
      () => storage.rename(path, 'ok.md'),
      () => storage.rename('ok.md', path),
    ]) {
      await expect(call()).rejects.toThrow(message);
    }
    expect(host.calls).toEqual([]);
  });

  it('joins with "/" even when the root holds a backslash, and never doubles a trailing one', () => {
    expect(new DesktopVaultStorage('/home/u/back\\slash').absolute('a/b.md')).toBe('/home/u/back\\slash/a/b.md');
    expect(new DesktopVaultStorage('/').absolute('a.md')).toBe('/a.md');
  });

  it('writes through vault_write_atomic with the raw bytes and the encoded path header', async () => {
    const host = startFakeHostWithVault(ROOT);
    await new DesktopVaultStorage(ROOT).write('Папка/заметка 1+2%.md', bytes('тело'));
    const call = host.calls[0];
    expect(call.command).toBe('vault_write_atomic');
    expect(call.headers['x-vault-path']).toBe(encodeURIComponent('Папка/заметка 1+2%.md'));
    expect(call.headers['x-vault-root']).toBeUndefined();
    expect(text(call.body!)).toBe('тело');
    expect(host.fs.textAt(`${ROOT}/Папка/заметка 1+2%.md`)).toBe('тело');
    expect(host.commandNames()).toEqual(['vault_write_atomic']);
  });

  it('a storage over a second root names its root, so its writes land below it', async () => {
    const host = startFakeHostWithVault(ROOT);
    const copy = host.grantSecondRoot('/media/копия');
    await new DesktopVaultStorage(copy, { secondRoot: true }).write('a.md', bytes('копия'));
    await new DesktopVaultStorage(ROOT).write('a.md', bytes('vault'));
    expect(host.fs.textAt('/media/копия/a.md')).toBe('копия');
    expect(host.fs.textAt(`${ROOT}/a.md`)).toBe('vault');
    await expect(new DesktopVaultStorage('/tmp/чужой', { secondRoot: true }).write('a.md', bytes('x'))).rejects.toThrow(
      'каталог не открыт для записи: /tmp/чужой',
    );
  });

  it('passes the host’s write failures on unchanged', async () => {
    startFakeHost();
    await expect(new DesktopVaultStorage(ROOT).write('a.md', bytes('x'))).rejects.toThrow('vault не открыт');
    const host = startFakeHostWithVault(ROOT);
    host.fs.addFile(`${ROOT}/file`, 'x');
    await expect(new DesktopVaultStorage(ROOT).write('file/a.md', bytes('x'))).rejects.toThrow(
      `${ROOT}/file/a.md: Not a directory (os error 20)`,
    );
  });

  it('answers "missing" only when the facility says the target is gone', async () => {
    const host = startFakeHostWithVault(ROOT);
    host.fs.addFile(`${ROOT}/locked.md`, 'secret', { unreadable: true });
    const storage = new DesktopVaultStorage(ROOT);
    expect(await storage.read('нет.md')).toBeNull();
    await expect(storage.read('locked.md')).rejects.toThrow(`${ROOT}/locked.md: Permission denied (os error 13)`);

    const failing = (command: string) =>
      host.override(command, (args) => {
        throw new HostFailure(`${String(args.path)}: Input/output error (os error 5)`);
      });
    host.fs.addDir(`${ROOT}/dir`);
    // Without the tree listing every question goes to the facility one by one.
    for (const command of ['plugin:fs|read_tree', 'plugin:fs|read_dir', 'plugin:fs|stat', 'plugin:fs|remove']) failing(command);
    await expect(storage.list('dir')).rejects.toThrow('Input/output error');
    await expect(storage.stat('dir')).rejects.toThrow('Input/output error');
    await expect(storage.remove('dir')).rejects.toThrow('Input/output error');
    expect(await storage.list('нет')).toEqual([]);
    expect(await storage.stat('нет')).toBeNull();
    await storage.remove('нет');
  });

  it('a path the host calls gone is not asked about again; another failure is', async () => {
    const host = startFakeHostWithVault(ROOT);
    const storage = new DesktopVaultStorage(ROOT);
    // Without the tree listing every question goes to the facility.
    for (const command of ['plugin:fs|read_tree', 'plugin:fs|read_dir']) {
      host.override(command, () => {
        throw new HostFailure(`${ROOT}: Input/output error (os error 5)`);
      });
    }
    host.calls.length = 0;
    expect(await storage.stat('нет.md')).toBeNull();
    expect(await storage.read('нет.md')).toBeNull();
    const asked = () => host.calls.map((c) => c.command).filter((c) => !c.startsWith('plugin:fs|read_tree') && c !== 'plugin:fs|read_dir');
    expect(asked()).toEqual(['plugin:fs|stat', 'plugin:fs|read_file']);
    host.override('plugin:fs|stat', () => {
      throw new HostFailure(`${ROOT}/x.md: Input/output error (os error 5)`);
    });
    host.calls.length = 0;
    expect(await storage.stat('x.md')).toBeNull();
    expect(asked()).toEqual(['plugin:fs|stat', 'plugin:fs|exists']);
  });

  it('a failing existence check keeps the original failure', async () => {
    const host = startFakeHostWithVault(ROOT);
    host.fs.addFile(`${ROOT}/locked.md`, 'x', { unreadable: true });
    host.override('plugin:fs|exists', () => {
      throw new HostFailure('сбой');
    });
    await expect(new DesktopVaultStorage(ROOT).read('locked.md')).rejects.toThrow('Permission denied');
  });

  it('rename creates the target’s folders first, then renames', async () => {
    const host = startFakeHostWithVault(ROOT);
    host.fs.addFile(`${ROOT}/a.md`, 'a');
    await new DesktopVaultStorage(ROOT).rename('a.md', 'x/y/a.md');
    expect(host.calls.map((c) => [c.command, c.args.path ?? c.args.newPath])).toEqual([
      ['plugin:fs|read_tree', ROOT],
      ['plugin:fs|mkdir', `${ROOT}/x/y`],
      ['plugin:fs|rename', `${ROOT}/x/y/a.md`],
    ]);
    expect(host.calls[1].args.recursive).toBe(true);
    expect(host.fs.textAt(`${ROOT}/x/y/a.md`)).toBe('a');
  });

  it('lists the root by its own path, with names alone as paths', async () => {
    const host = startFakeHostWithVault(ROOT);
    host.fs.addFile(`${ROOT}/b.md`, 'b');
    host.fs.addDir(`${ROOT}/.pernoka`);
    const storage = new DesktopVaultStorage(ROOT);
    expect(await storage.list('')).toMatchObject([
      { path: '.pernoka', name: '.pernoka', isDirectory: true },
      { path: 'b.md', name: 'b.md', isDirectory: false },
    ]);
    // A file listed with its size and time carries what `stat` answers.
    expect((await storage.list(''))[1].stat).toEqual(await storage.stat('b.md'));
    expect(host.calls[0].args).toEqual({ path: ROOT });
  });

  it.each([
    ['the tree listing', 'plugin:fs|read_tree', () => [{ path: 'a.md', isFile: true, isDirectory: false, isSymlink: false, size: 12, mtime: null }]],
    ['a stat of its own', 'plugin:fs|stat', () => ({ isFile: true, isDirectory: false, isSymlink: false, size: 12, mtime: null, atime: null, birthtime: null })],
  ])('stat of a file the host gives no time for reads mtime 0 (%s)', async (_name, command, answer) => {
    const host = startFakeHostWithVault(ROOT);
    host.fs.addFile(`${ROOT}/a.md`, 'x');
    if (command === 'plugin:fs|stat') {
      host.override('plugin:fs|read_tree', () => {
        throw new HostFailure('нет');
      });
    }
    host.override(command, answer);
    expect(await new DesktopVaultStorage(ROOT).stat('a.md')).toEqual({ size: 12, mtime: 0 });
  });
});

describe('opening the vault', () => {
  it('openVaultFolder answers a storage over the host’s canonical root; failures carry the host’s text', async () => {
    const host = startFakeHost();
    host.fs.addDir('/home/u/Vault');
    host.fs.addFile('/home/u/file.txt', 'x');
    expect(await queryVaultRoot()).toBeNull();
    const storage = await openVaultFolder('/home/u/./Vault/');
    expect(storage.root).toBe('/home/u/Vault');
    expect(await queryVaultRoot()).toBe('/home/u/Vault');
    await storage.write('a.md', bytes('a'));
    expect(text(await storage.read('a.md'))).toBe('a');
    await expect(openVaultFolder('/home/u/file.txt')).rejects.toThrow('/home/u/file.txt — не каталог');
    await expect(openVaultFolder('/nope')).rejects.toThrow('не удалось открыть каталог /nope: No such file or directory (os error 2)');
    expect(await queryVaultRoot()).toBe('/home/u/Vault');
  });
});
