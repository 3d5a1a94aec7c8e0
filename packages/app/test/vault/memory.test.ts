// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { MemoryVaultStorage, utf8Encode } from '../../src/vault';

const text = (s: string) => utf8Encode(s);

describe('MemoryVaultStorage', () => {
  it('stores given files with their folders and answers the contract', async () => {
    let clock = 1000;
    const storage = new MemoryVaultStorage({ now: () => clock, files: { 'a/b/c.md': 'hello', 'x.bin': new Uint8Array([1, 2]) } });
    expect([...storage.dirs].sort()).toEqual(['a', 'a/b']);
    expect(storage.fileCount).toBe(2);
    expect(await storage.stat('a/b/c.md')).toEqual({ size: 5, mtime: 1000 });
    expect(await storage.stat('a')).toEqual({ size: 0, mtime: 0 });
    expect(await storage.stat('missing')).toBeNull();
    expect(await storage.read('missing')).toBeNull();

    const read = await storage.read('./a//b/c.md');
    read![0] = 0;
    expect(storage.snapshot()['a/b/c.md']).toBe('hello');

    clock = 2000;
    await storage.write('a/b/c.md', text('changed'));
    expect(await storage.stat('a/b/c.md')).toEqual({ size: 7, mtime: 2000 });
    expect(storage.stats).toEqual({ reads: 2, writes: 1, renames: 0, removes: 0 });
    expect(storage.nameOf('a/b/c.md')).toBe('c.md');
  });

  it('lists folders and files sorted by name, a missing folder as empty', async () => {
    const storage = new MemoryVaultStorage({ files: { 'f/zeta.md': '', 'f/Альфа.md': '', 'f/sub/deep/x.md': '', 'f/alpha.md': '' } });
    await storage.mkdir('f/empty');
    // Russian collation puts Cyrillic names before Latin ones; files carry what `stat` answers.
    expect((await storage.list('f'))[0].stat).toEqual(await storage.stat('f/Альфа.md'));
    expect(await storage.list('f')).toMatchObject([
      { path: 'f/Альфа.md', name: 'Альфа.md', isDirectory: false },
      { path: 'f/alpha.md', name: 'alpha.md', isDirectory: false },
      { path: 'f/empty', name: 'empty', isDirectory: true },
      { path: 'f/sub', name: 'sub', isDirectory: true },
      { path: 'f/zeta.md', name: 'zeta.md', isDirectory: false },
    ]);
    expect(await storage.list('')).toEqual([{ path: 'f', name: 'f', isDirectory: true }]);
    expect(await storage.list('nowhere')).toEqual([]);
  });

  it('lists what every kind of change left, not what an earlier listing saw', async () => {
    const storage = new MemoryVaultStorage({ files: { 'a/one.md': '1', 'a/sub/two.md': '2' } });
    const names = async (folder: string) => (await storage.list(folder)).map((e) => `${e.name}${e.isDirectory ? '/' : ''}`);
    const steps: [string, () => Promise<void>, string, string[]][] = [
      ['write', () => storage.write('a/three.md', text('3')), 'a', ['one.md', 'sub/', 'three.md']],
      ['overwrite', () => storage.write('a/three.md', text('33')), 'a', ['one.md', 'sub/', 'three.md']],
      ['mkdir', () => storage.mkdir('a/new/deeper'), 'a/new', ['deeper/']],
      ['rename file', () => storage.rename('a/one.md', 'a/sub/one.md'), 'a/sub', ['one.md', 'two.md']],
      ['rename folder', () => storage.rename('a/sub', 'b'), '', ['a/', 'b/']],
      ['remove file', () => storage.remove('b/two.md'), 'b', ['one.md']],
      ['remove folder', () => storage.remove('a'), '', ['b/']],
    ];
    expect(await names('a')).toEqual(['one.md', 'sub/']);
    for (const [name, change, folder, expected] of steps) {
      const before = storage.changeCount;
      await change();
      // Every change raises the count, an overwrite of a known file too; reads leave it alone.
      expect(storage.changeCount, name).toBeGreaterThan(before);
      const after = storage.changeCount;
      expect(await names(folder)).toEqual(expected);
      await storage.read('b/one.md');
      await storage.stat('a');
      expect(storage.changeCount, name).toBe(after);
    }
  });

  it('renames files and folders, refuses a missing source', async () => {
    const storage = new MemoryVaultStorage({ now: () => 5, files: { 'a/one.md': '1', 'a/sub/two.md': '2', 'b.md': 'b' } });
    await storage.rename('b.md', 'new/place/b.md');
    expect(await storage.stat('new/place/b.md')).toEqual({ size: 1, mtime: 5 });
    expect(storage.dirs.has('new/place')).toBe(true);

    await storage.rename('a', 'z/a2');
    expect(storage.paths()).toEqual(['new/place/b.md', 'z/a2/one.md', 'z/a2/sub/two.md']);
    expect([...storage.dirs].sort()).toEqual(['new', 'new/place', 'z', 'z/a2', 'z/a2/sub']);

    await storage.write('t.md', text('old'));
    await storage.write('s.md', text('new'));
    await storage.rename('s.md', 't.md');
    expect(storage.snapshot()['t.md']).toBe('new');

    await expect(storage.rename('./nope/x.md', 'y.md')).rejects.toThrow('MemoryVaultStorage: нет такого пути nope/x.md');
    expect(storage.stats.renames).toBe(4);
  });

  it('removes files and folders, a missing path without error', async () => {
    const storage = new MemoryVaultStorage({ files: { 'a/one.md': '1', 'a/sub/two.md': '2', 'ab.md': 'x' } });
    await storage.remove('a');
    expect(storage.paths()).toEqual(['ab.md']);
    expect(storage.dirs.size).toBe(0);
    await storage.remove('missing/path');
    await storage.remove('ab.md');
    expect(storage.fileCount).toBe(0);
    expect(storage.stats.removes).toBe(3);
  });

  it('injects write failures', async () => {
    const once = new MemoryVaultStorage();
    once.failWriteOnce = 1;
    await once.write('1.md', text('1'));
    await expect(once.write('2.md', text('2'))).rejects.toThrow('MemoryVaultStorage: инъекция единичного сбоя записи');
    await once.write('3.md', text('3'));
    expect(once.failWriteOnce).toBeNull();
    expect(once.paths()).toEqual(['1.md', '3.md']);
    expect(once.stats.writes).toBe(2);

    const after = new MemoryVaultStorage();
    after.failWriteAfter = 0;
    for (const name of ['a.md', 'b.md']) {
      await expect(after.write(name, text(''))).rejects.toThrow('MemoryVaultStorage: инъекция сбоя записи');
    }
    expect(after.fileCount).toBe(0);

    const at = new MemoryVaultStorage();
    at.failWriteAt = './notes/x.md';
    await expect(at.write('notes//x.md', text(''))).rejects.toThrow('MemoryVaultStorage: инъекция сбоя записи notes/x.md');
    await at.write('notes/y.md', text(''));
    expect(at.paths()).toEqual(['notes/y.md']);
  });

  it('clones files and folders but not counters or injected failures', async () => {
    const storage = new MemoryVaultStorage({ now: () => 42, files: { 'a/b.md': 'b' } });
    await storage.mkdir('empty/inner');
    await storage.read('a/b.md');
    storage.failWriteAfter = 0;
    const copy = storage.clone();
    expect(copy.now()).toBe(42);
    expect(copy.stats).toEqual({ reads: 0, writes: 0, renames: 0, removes: 0 });
    expect(copy.failWriteAfter).toBeNull();
    expect([...copy.dirs].sort()).toEqual(['a', 'empty', 'empty/inner']);
    await copy.write('a/b.md', text('changed'));
    expect(storage.snapshot()).toEqual({ 'a/b.md': 'b' });
    expect(copy.containsPlaintext('changed')).toBe(true);
    expect(storage.containsPlaintext('changed')).toBe(false);
  });
});
