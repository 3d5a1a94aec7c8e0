// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  MemoryVaultStorage,
  buildVaultManifest,
  openVaultManifest,
  readJson,
  readText,
  sealVaultManifest,
  tempPathFor,
  utf8Decode,
  utf8Encode,
  writeAtomic,
  writeJson,
  writeText,
  type ManifestSealer,
  type VaultStorage,
} from '../../src/vault';

describe('atomic write and helpers', () => {
  it('names temporary files by hash and a run counter', () => {
    expect(tempPathFor('abc')).toBe('.pernoka/tmp/1a47e90b-1.tmp');
    expect(tempPathFor('abc')).toBe('.pernoka/tmp/1a47e90b-2.tmp');
  });

  it('writes into a missing folder through the tmp folder and leaves no temporary file', async () => {
    const storage = new MemoryVaultStorage();
    await writeText(storage, 'deep/er/note.md', 'текст');
    expect(storage.paths()).toEqual(['deep/er/note.md']);
    expect([...storage.dirs].sort()).toEqual(['.pernoka', '.pernoka/tmp', 'deep', 'deep/er']);
    expect(await readText(storage, 'deep/er/note.md')).toBe('текст');
  });

  it('writes straight to the target of a storage whose own write is atomic', async () => {
    const storage = new MemoryVaultStorage();
    const calls: string[] = [];
    const atomic: VaultStorage = Object.assign(Object.create(storage) as MemoryVaultStorage, {
      writesAtomically: true,
      write: (path: string, data: Uint8Array) => {
        calls.push(`write ${path}`);
        return storage.write(path, data);
      },
      rename: async () => void calls.push('rename'),
      mkdir: async () => void calls.push('mkdir'),
    });
    await writeText(atomic, 'deep/note.md', 'текст');
    expect(calls).toEqual(['write deep/note.md']);
    expect(await readText(storage, 'deep/note.md')).toBe('текст');
  });

  it('removes the temporary file when the rename fails and passes the failure on', async () => {
    const storage = new MemoryVaultStorage();
    const failing: VaultStorage = Object.assign(Object.create(storage) as MemoryVaultStorage, {
      rename: async () => {
        throw new Error('rename refused');
      },
    });
    await expect(writeAtomic(failing, 'a.md', utf8Encode('x'))).rejects.toThrow('rename refused');
    expect(storage.paths()).toEqual([]);

    storage.failWriteAfter = 0;
    await expect(writeText(storage, 'b.md', 'x')).rejects.toThrow('MemoryVaultStorage: инъекция сбоя записи');
  });

  it('reads and writes JSON', async () => {
    const storage = new MemoryVaultStorage({ files: { 'bad.json': '{nope', 'bom.json': '\ufeff{"a":1}' } });
    await writeJson(storage, '.pernoka/x.json', { a: [1, 'б'], b: null });
    expect(storage.snapshot()['.pernoka/x.json']).toBe('{"a":[1,"б"],"b":null}');
    expect(await readJson(storage, '.pernoka/x.json')).toEqual({ a: [1, 'б'], b: null });
    expect(await readJson(storage, 'bad.json')).toBeNull();
    expect(await readJson(storage, 'missing.json')).toBeNull();
    expect(await readJson(storage, 'bom.json')).toEqual({ a: 1 });
    const broken = { ...storage, read: async () => Promise.reject(new Error('disk gone')) } as unknown as VaultStorage;
    await expect(readJson(broken, 'x.json')).rejects.toThrow('disk gone');
  });
});

describe('vault manifest', () => {
  const sealer = (opened: string | null): ManifestSealer => ({
    sealManifest: (bytes) => bytes,
    openManifest: () => (opened === null ? null : utf8Encode(opened)),
  });

  it('builds, seals and opens', async () => {
    const manifest = buildVaultManifest(['b.md', 'a.md', 'b.md', 'B.md'], 7);
    expect(manifest).toEqual({ version: 1, paths: ['B.md', 'a.md', 'b.md'], updatedAt: 7 });
    const sealed = await sealVaultManifest(sealer(null), manifest);
    expect(utf8Decode(sealed)).toBe('{"version":1,"paths":["B.md","a.md","b.md"],"updatedAt":7}');
    const identity: ManifestSealer = { sealManifest: (b) => b, openManifest: (b) => b };
    expect(await openVaultManifest(identity, sealed)).toEqual(manifest);
  });

  it.each([
    [null, null],
    ['not json', null],
    ['["a"]', null],
    ['{"version":1}', null],
    ['{"paths":["a",2,"b",null]}', { version: 1, paths: ['a', 'b'], updatedAt: 0 }],
  ])('opens %j as %j', async (opened, expected) => {
    expect(await openVaultManifest(sealer(opened), new Uint8Array())).toEqual(expected);
  });
});
