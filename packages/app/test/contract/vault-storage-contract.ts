/**
 * The one behaviour every `VaultStorage` shares, as a list of cases that need no test framework: vitest
 * runs them against the memory storage and the desktop storage on the fake host, the browser runner
 * runs them in Chromium, and the host's own driver can run them against the real app.
 * Each case gets a new, empty storage.
 */
import type { VaultEntry, VaultStorage } from '../../src/vault/storage';

export interface ContractCase {
  name: string;
  run(storage: VaultStorage): Promise<void>;
}

export interface ContractResult {
  name: string;
  ok: boolean;
  error?: string;
}

class ContractFailure extends Error {}

const encode = (text: string) => new TextEncoder().encode(text);
const decode = (bytes: Uint8Array | null) => (bytes === null ? null : new TextDecoder().decode(bytes));

function show(value: unknown): string {
  return JSON.stringify(value, (_key, v: unknown) => (ArrayBuffer.isView(v) ? Array.from(v as Uint8Array) : v));
}

function same(actual: unknown, expected: unknown, what: string): void {
  if (show(actual) !== show(expected)) {
    throw new ContractFailure(`${what}: ожидалось ${show(expected)}, получено ${show(actual)}`);
  }
}

function ok(condition: boolean, what: string): void {
  if (!condition) throw new ContractFailure(what);
}

/** The rejection's message; fails the case when the call succeeds or rejects without a text. */
async function rejection(call: Promise<unknown>, what: string): Promise<string> {
  try {
    await call;
  } catch (err) {
    ok(err instanceof Error && typeof err.message === 'string' && err.message !== '', `${what}: отказ без текста`);
    return (err as Error).message;
  }
  throw new ContractFailure(`${what}: ожидался отказ`);
}

/** A listing as comparable records, in name order. */
async function listed(storage: VaultStorage, folder: string): Promise<VaultEntry[]> {
  const entries = await storage.list(folder);
  return [...entries].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0)).map(({ path, name, isDirectory }) => ({ path, name, isDirectory }));
}

export const vaultStorageContract: ContractCase[] = [
  {
    name: 'read answers null for a missing file and the bytes of a written one',
    async run(s) {
      same(await s.read('нет.md'), null, 'read of a missing file');
      same(await s.read('нет/и/папки.md'), null, 'read below a missing folder');
      await s.write('a.md', encode('первая версия, длинная'));
      await s.write('a.md', encode('вторая'));
      same(decode(await s.read('a.md')), 'вторая', 'content after an overwrite');
    },
  },
  {
    name: 'bytes travel unchanged, every byte value included',
    async run(s) {
      const all = Uint8Array.from({ length: 1024 }, (_, i) => (i * 7) % 256);
      await s.write('Images/all.bin', all);
      same(await s.read('Images/all.bin'), all, 'bytes read back');
      await s.write('empty.md', new Uint8Array(0));
      same(await s.read('empty.md'), new Uint8Array(0), 'an empty file');
    },
  },
  {
    name: 'write creates the missing folders above the file',
    async run(s) {
      await s.write('Папка/вложенная/заметка 1.md', encode('текст'));
      same(await listed(s, 'Папка'), [{ path: 'Папка/вложенная', name: 'вложенная', isDirectory: true }], 'list of the new folder');
      ok((await s.stat('Папка/вложенная')) !== null, 'the folder has a stat');
    },
  },
  {
    name: 'list answers direct children with their kind; missing and empty folders list as empty',
    async run(s) {
      same(await s.list(''), [], 'list of the root of an empty vault');
      same(await s.list('нет'), [], 'list of a missing folder');
      await s.write('notes/b.md', encode('b'));
      await s.write('notes/sub/c.md', encode('c'));
      await s.write('top.md', encode('t'));
      same(
        await listed(s, 'notes'),
        [
          { path: 'notes/b.md', name: 'b.md', isDirectory: false },
          { path: 'notes/sub', name: 'sub', isDirectory: true },
        ],
        'list of a folder with a file and a sub-folder',
      );
      const root = await listed(s, '');
      same(root.map((e) => e.path), ['notes', 'top.md'], 'paths at the root');
      ok(root.every((e) => !e.path.startsWith('/')), 'no listed path begins with "/"');
      await s.mkdir('пусто');
      same(await s.list('пусто'), [], 'list of an empty folder');
    },
  },
  {
    name: 'stat answers size and time of a file, a stat for a folder, null for nothing',
    async run(s) {
      same(await s.stat('нет.md'), null, 'stat of a missing path');
      await s.write('f/x.md', encode('пять!'));
      const file = await s.stat('f/x.md');
      ok(file !== null, 'a file has a stat');
      same(file!.size, encode('пять!').length, 'size in bytes');
      ok(Number.isFinite(file!.mtime) && file!.mtime >= 0, 'mtime is a number of milliseconds');
      const folder = await s.stat('f');
      ok(folder !== null, 'a folder has a stat');
      same(folder!.size, 0, 'size of a folder');
    },
  },
  {
    name: 'mkdir creates the folder with its ancestors; an existing folder is no error',
    async run(s) {
      await s.mkdir('a/b/c');
      await s.mkdir('a/b/c');
      await s.mkdir('a');
      same(await listed(s, 'a/b'), [{ path: 'a/b/c', name: 'c', isDirectory: true }], 'list after mkdir');
    },
  },
  {
    name: 'remove deletes a file, a folder with everything in it, and accepts a missing path',
    async run(s) {
      await s.write('x.md', encode('x'));
      await s.write('dir/a.md', encode('a'));
      await s.write('dir/sub/b.md', encode('b'));
      await s.remove('x.md');
      same(await s.read('x.md'), null, 'a removed file');
      await s.remove('dir');
      same(await s.stat('dir'), null, 'a removed folder');
      same(await s.read('dir/sub/b.md'), null, 'a file inside a removed folder');
      await s.remove('нет/такого.md');
      await s.remove('x.md');
    },
  },
  {
    name: 'rename moves a file, creates the target folders and replaces a target file',
    async run(s) {
      await s.write('from.md', encode('один'));
      await s.rename('from.md', 'deep/er/to.md');
      same(await s.read('from.md'), null, 'the source after a move');
      same(decode(await s.read('deep/er/to.md')), 'один', 'the target two folders deep');
      await s.write('other.md', encode('два'));
      await s.rename('other.md', 'deep/er/to.md');
      same(decode(await s.read('deep/er/to.md')), 'два', 'a replaced target');
      same((await listed(s, 'deep/er')).map((e) => e.name), ['to.md'], 'the target folder');
    },
  },
  {
    name: 'rename moves a folder with everything in it',
    async run(s) {
      await s.write('old/a.md', encode('a'));
      await s.write('old/sub/b.md', encode('b'));
      await s.rename('old', 'new/place');
      same(await s.stat('old'), null, 'the old folder');
      same(decode(await s.read('new/place/a.md')), 'a', 'a file moved with its folder');
      same(decode(await s.read('new/place/sub/b.md')), 'b', 'a nested file moved with its folder');
    },
  },
  {
    name: 'lists and stats taken before changes answer every change afterwards',
    async run(s) {
      await s.write('a.md', encode('a'));
      await s.write('dir/b.md', encode('b'));
      await s.write('dir/sub/c.md', encode('c'));
      // Whatever the storage remembers of these answers must follow the changes below.
      same((await listed(s, '')).map((e) => e.name), ['a.md', 'dir'], 'the root before');
      same(await s.stat('new.md'), null, 'a file not written yet');
      ok((await s.stat('dir/sub/c.md')) !== null, 'a file before');
      await s.write('new.md', encode('новый'));
      await s.write('a.md', encode('длиннее'));
      await s.rename('dir', 'moved/dir');
      await s.remove('moved/dir/sub');
      await s.mkdir('empty/inner');
      same((await listed(s, '')).map((e) => e.name), ['a.md', 'empty', 'moved', 'new.md'], 'the root after');
      same((await s.stat('new.md'))?.size, encode('новый').length, 'the stat of a new file');
      same((await s.stat('a.md'))?.size, encode('длиннее').length, 'the stat of a rewritten file');
      same(await s.stat('dir/sub/c.md'), null, 'a file of a moved folder at its old place');
      same(await listed(s, 'moved/dir'), [{ path: 'moved/dir/b.md', name: 'b.md', isDirectory: false }], 'a moved folder without its removed part');
      same(await s.stat('moved/dir/sub/c.md'), null, 'a file of a removed folder');
      same(await listed(s, 'empty'), [{ path: 'empty/inner', name: 'inner', isDirectory: true }], 'a new folder');
      ok((await s.stat('empty/inner')) !== null, 'a new folder has a stat');
    },
  },
  {
    name: 'rename of a missing source rejects with a text and changes nothing',
    async run(s) {
      await s.write('keep.md', encode('k'));
      await rejection(s.rename('нет.md', 'keep.md'), 'rename of a missing source');
      same(decode(await s.read('keep.md')), 'k', 'the target after the refused rename');
    },
  },
];

/** Runs every case on a new storage from `make`; never throws. */
export async function runVaultStorageContract(make: () => Promise<VaultStorage> | VaultStorage): Promise<ContractResult[]> {
  const results: ContractResult[] = [];
  for (const contractCase of vaultStorageContract) {
    try {
      await contractCase.run(await make());
      results.push({ name: contractCase.name, ok: true });
    } catch (err) {
      results.push({ name: contractCase.name, ok: false, error: err instanceof Error ? err.message : String(err) });
    }
  }
  return results;
}
