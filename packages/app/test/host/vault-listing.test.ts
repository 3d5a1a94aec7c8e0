/**
 * The desktop storage's listing of the whole vault and its batch reads: how many host requests an
 * open and a save cost, what the listing answers after changes the storage made or saw, and how
 * batch answers (capped, with failures) are read.
 */
import { afterEach } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { decodeBatch } from '../../src/host/batch-read';
import { DesktopVaultStorage } from '../../src/host/vault-storage';
import { NoteStore } from '../../src/notes';
import { writeText } from '../../src/vault';
import type { FakeHost } from '../fake-host/fake-host';
import { startFakeHostWithVault } from '../fake-host/use-fake-host';
import { HostFailure } from '../fake-host/wire';

const ROOT = '/home/user/Заметки';
const bytes = (text: string) => new TextEncoder().encode(text);
const text = (data: Uint8Array | null) => (data === null ? null : new TextDecoder().decode(data));

afterEach(() => {
  setBridgeTransport(null);
});

function vaultOf(files: Record<string, string>): { host: FakeHost; storage: DesktopVaultStorage } {
  const host = startFakeHostWithVault(ROOT);
  for (const [path, content] of Object.entries(files)) host.fs.addFile(`${ROOT}/${path}`, content);
  return { host, storage: new DesktopVaultStorage(ROOT) };
}

/** Commands called since the mark, counted by name. */
function countsSince(host: FakeHost, mark: number): Record<string, number> {
  const out: Record<string, number> = {};
  for (const call of host.calls.slice(mark)) out[call.command] = (out[call.command] ?? 0) + 1;
  return out;
}

function manyNotes(folders: number, perFolder: number): Record<string, string> {
  const files: Record<string, string> = {};
  for (let f = 0; f < folders; f++) {
    for (let n = 0; n < perFolder; n++) files[`Папка ${f}/Вложенная/заметка ${n}.md`] = `# Заметка ${f}-${n}\n\nтекст #тег${n % 3}`;
  }
  return files;
}

describe('the desktop storage over one listing of the vault', () => {
  it('opens a vault and saves a note with host requests per batch, not per note', async () => {
    const { host, storage } = vaultOf(manyNotes(6, 30));
    const cold = await NoteStore.open(storage);
    expect(cold.notes()).toHaveLength(180);
    const coldCounts = countsSince(host, 0);
    expect(coldCounts['plugin:fs|read_tree']).toBe(1);
    expect(coldCounts['plugin:fs|read_file'] ?? 0).toBeLessThanOrEqual(4);
    expect(coldCounts['plugin:fs|stat'] ?? 0).toBeLessThanOrEqual(4);
    expect(host.calls.length).toBeLessThanOrEqual(20);

    let mark = host.calls.length;
    const warm = await NoteStore.open(new DesktopVaultStorage(ROOT));
    expect(warm.notes()).toHaveLength(180);
    expect(countsSince(host, mark)['plugin:fs|read_tree']).toBe(1);
    expect(host.calls.length - mark).toBeLessThanOrEqual(12);

    await warm.folders();
    mark = host.calls.length;
    await warm.write('Папка 1/Вложенная/заметка 3.md', '# Заметка\n\nновый текст');
    await warm.folders();
    // The write answers the note's new time: a save costs the write alone.
    expect(countsSince(host, mark)).toEqual({ vault_write_atomic: 1 });
    await warm.close();
  });

  it('answers lists and stats after its own changes as the disk does, and drops the listing on a failed change', async () => {
    const { host, storage } = vaultOf({ 'a.md': 'a', 'Папка/b.md': 'b' });
    const names = async (folder: string) => (await storage.list(folder)).map((entry) => `${entry.name}${entry.isDirectory ? '/' : ''}`).sort();
    expect(await names('')).toEqual(['a.md', 'Папка/']);
    await storage.write('Новая/глубже/c.md', bytes('ccc'));
    await storage.rename('Папка', 'Другая/Папка');
    await storage.remove('a.md');
    await storage.mkdir('Пустая/в ней');
    const mark = host.calls.length;
    expect(await names('')).toEqual(['Другая/', 'Новая/', 'Пустая/']);
    expect(await names('Другая/Папка')).toEqual(['b.md']);
    expect(await storage.stat('a.md')).toBeNull();
    expect(await storage.stat('Другая/Папка/b.md')).toMatchObject({ size: 1 });
    expect(await names('Пустая')).toEqual(['в ней/']);
    // Only the absence of "a.md" was asked of the disk (a stat the host answers "no such file"):
    // free names are chosen by absences.
    expect(countsSince(host, mark)).toEqual({ 'plugin:fs|stat': 1 });
    // A file it wrote has the size and time the write answered, as the disk holds them.
    const onDisk = host.fs.stat(`${ROOT}/Новая/глубже/c.md`);
    expect(await storage.stat('Новая/глубже/c.md')).toEqual({ size: 3, mtime: onDisk.mtime });
    expect(countsSince(host, mark)).toEqual({ 'plugin:fs|stat': 1 });
    // A host that answers a write with nothing leaves the time to a stat of its own, asked once.
    host.override('vault_write_atomic', (_args, request) => {
      host.fs.writeAtomic(`${ROOT}/${decodeURIComponent(request.headers['x-vault-path'])}`, request.body as Uint8Array);
      return null;
    });
    await storage.write('Новая/d.md', bytes('dddd'));
    expect(await storage.stat('Новая/d.md')).toMatchObject({ size: 4 });
    expect(await storage.stat('Новая/d.md')).toMatchObject({ size: 4 });
    expect(countsSince(host, mark)).toEqual({ 'plugin:fs|stat': 2, vault_write_atomic: 1 });

    host.override('plugin:fs|rename', () => {
      throw new HostFailure('сбой');
    });
    host.fs.addFile(`${ROOT}/снаружи.md`, 'x');
    await expect(storage.rename('Новая/глубже/c.md', 'd.md')).rejects.toThrow('сбой');
    expect(await names('')).toContain('снаружи.md');
  });

  it('sees what other programs did once it is told to forget, or once a file it listed is gone', async () => {
    const { host, storage } = vaultOf({ 'a.md': 'a', 'b.md': 'b' });
    expect(await storage.list('')).toHaveLength(2);
    host.fs.addFile(`${ROOT}/c.md`, 'c');
    // A file another program put there is seen at once by a stat, so no free-name check can take it.
    expect(await storage.stat('c.md')).toMatchObject({ size: 1 });
    storage.forgetListing();
    expect(await storage.stat('c.md')).not.toBeNull();
    host.fs.remove(`${ROOT}/a.md`, false);
    expect(await storage.read('a.md')).toBeNull();
    expect((await storage.list('')).map((entry) => entry.name).sort()).toEqual(['b.md', 'c.md']);
  });

  it('asks the host about what the listing cannot vouch for: links and what lies below them', async () => {
    const { host, storage } = vaultOf({ 'a.md': 'a' });
    host.override('plugin:fs|read_tree', () => [
      { path: 'a.md', isFile: true, isDirectory: false, isSymlink: false, size: 1, mtime: 5 },
      { path: 'link.md', isFile: false, isDirectory: false, isSymlink: true, size: 9, mtime: 7 },
      { path: 'linked', isFile: false, isDirectory: false, isSymlink: true, size: 9, mtime: 7 },
    ]);
    host.override('plugin:fs|stat', (args) => ({ isFile: true, isDirectory: false, isSymlink: false, size: 42, mtime: 11, atime: null, birthtime: null, path: args.path }));
    host.override('plugin:fs|read_dir', () => [{ name: 'x.md', isDirectory: false, isFile: true, isSymlink: false }]);
    expect(await storage.stat('a.md')).toEqual({ size: 1, mtime: 5 });
    expect(await storage.stat('link.md')).toEqual({ size: 42, mtime: 11 });
    expect(await storage.stat('linked/x.md')).toEqual({ size: 42, mtime: 11 });
    expect(await storage.list('linked')).toEqual([{ path: 'linked/x.md', name: 'x.md', isDirectory: false }]);
    expect((await storage.list('')).map((entry) => [entry.name, entry.isDirectory])).toEqual([
      ['a.md', false],
      ['link.md', false],
      ['linked', false],
    ]);
  });

  it('without the host’s listing it answers one request at a time, as before', async () => {
    const { host, storage } = vaultOf({ 'a.md': 'a', 'Папка/b.md': 'b' });
    host.override('plugin:fs|read_tree', () => {
      throw new HostFailure('неизвестная команда plugin:fs|read_tree');
    });
    expect((await storage.list('Папка')).map((entry) => entry.name)).toEqual(['b.md']);
    expect(await storage.stat('a.md')).toMatchObject({ size: 1 });
    expect(await storage.stat('нет.md')).toBeNull();
    expect(host.commandNames().filter((name) => name === 'plugin:fs|read_tree')).toHaveLength(1);
    await writeText(storage, 'Папка/c.md', 'c');
    expect(host.fs.textAt(`${ROOT}/Папка/c.md`)).toBe('c');
    // A store opening again (a retry) asks for the listing again, and takes it once the host gives it.
    host.override('plugin:fs|read_tree', null);
    const store = await NoteStore.open(storage);
    expect(host.commandNames().filter((name) => name === 'plugin:fs|read_tree')).toHaveLength(2);
    expect(store.notes().map((note) => note.path).sort()).toEqual(['a.md', 'Папка/b.md', 'Папка/c.md']);
  });
});

describe('batch reads', () => {
  it('reads every file in request order, asking again for what a capped answer left out', async () => {
    const files: Record<string, string> = {};
    for (let n = 0; n < 900; n++) files[`n${n}.md`] = `заметка ${n} `.repeat(40);
    const { host, storage } = vaultOf(files);
    const maxBytes: unknown[] = [];
    const real = host['commands']['plugin:fs|read_files'];
    host.override('plugin:fs|read_files', (args, request) => {
      maxBytes.push(args.maxBytes);
      // The host may answer fewer entries than asked for (its byte cap); at least one always.
      return real({ ...args, maxBytes: 40_000 }, request);
    });
    const paths = [...Object.keys(files).reverse(), 'нет.md'];
    const read = await storage.readMany(paths);
    expect(read.map(text)).toEqual([...Object.keys(files).reverse().map((path) => files[path]), null]);
    expect(maxBytes.length).toBeGreaterThan(Math.ceil(paths.length / 400));
    expect(maxBytes.every((value) => value === 16 * 1024 * 1024)).toBe(true);
  });

  it('passes a file’s failure on with the host’s text, and falls back to single reads without the command', async () => {
    const { host, storage } = vaultOf({ 'a.md': 'a' });
    host.fs.addFile(`${ROOT}/locked.md`, 'x', { unreadable: true });
    await expect(storage.readMany(['a.md', 'locked.md'])).rejects.toThrow(`${ROOT}/locked.md: Permission denied (os error 13)`);
    host.override('plugin:fs|read_files', () => {
      throw new HostFailure('неизвестная команда');
    });
    expect((await storage.readMany(['a.md', 'нет.md'])).map(text)).toEqual(['a', null]);
  });

  it.each([
    ['an entry longer than the answer', [0, 9, 0, 0, 0, 1, 2]],
    ['an unknown status', [2, 0, 0, 0, 0]],
    ['a cut length', [0, 1, 0]],
  ])('refuses a malformed answer: %s', (_name, answer) => {
    expect(() => decodeBatch(Uint8Array.from(answer))).toThrow('ответ повреждён');
  });
});
