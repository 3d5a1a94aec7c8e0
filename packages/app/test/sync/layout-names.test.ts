// @vitest-environment node
import { VersionStore } from '../../src/notes/versions';
import { MemoryVaultStorage, crdtLogPathFor, legacyVersionsPathFor, noteFileId, versionsPathFor, writeJson } from '../../src/vault';

describe('service file names of note ids', () => {
  it.each([
    ['3f9a0c', '3f9a0c'],
    ['заметка', 'заметка'],
    ['my note.v2', 'my note.v2'],
    ['.', '%2E'],
    ['..', '%2E%2E'],
    ['', ''],
    ['a/b', 'a%2Fb'],
    ['a\\b', 'a%5Cb'],
    ['tab\there', 'tab%09here'],
    ['c:x', 'c%3Ax'],
    ['50%', '50%25'],
    ['я'.repeat(125), 'я'.repeat(125)],
  ])('%j is named %j', (id, name) => {
    expect(noteFileId(id)).toBe(name);
    expect(versionsPathFor(id)).toBe(`.pernoka/versions/${name}.json`);
    expect(crdtLogPathFor(id)).toBe(`.pernoka/crdt/${name}.bin`);
  });

  it('encodes an id beyond the name length limit', () => {
    expect(noteFileId('я'.repeat(126))).toMatch(/^(%D1%8F)+$/);
  });

  it('keeps reading a history written under the encoded name, and writes the kept name from then on', async () => {
    const storage = new MemoryVaultStorage();
    const id = 'дневник 2024';
    const old = { id: 'v1', noteId: id, takenAt: 1, source: 'local', merged: false, body: 'старый текст' };
    await writeJson(storage, legacyVersionsPathFor(id)!, [old]);
    const versions = new VersionStore(storage, () => 5);
    expect((await versions.list(id)).map((v) => v.body)).toEqual(['старый текст']);
    await versions.push(id, 'новый текст', 'laptop');
    expect((await versions.list(id)).map((v) => v.body)).toEqual(['новый текст', 'старый текст']);
    expect(await storage.read(versionsPathFor(id))).not.toBeNull();
  });
});

describe('encrypting a note', () => {
  it('removes its plaintext history and log under both names of the id', async () => {
    const { NoteCrypto, encryptNoteFile } = await import('../../src/crypto');
    const { legacyCrdtLogPathFor } = await import('../../src/vault');
    const storage = new MemoryVaultStorage({ files: { 'Дневник.md': 'секрет' } });
    const id = 'дневник.1';
    for (const path of [versionsPathFor(id), legacyVersionsPathFor(id)!, crdtLogPathFor(id), legacyCrdtLogPathFor(id)!]) {
      await storage.write(path, new TextEncoder().encode('секрет'));
    }
    const crypto = new NoteCrypto();
    const master = await crypto.importMaster(new Uint8Array(32).fill(7), new Uint8Array(16));
    await encryptNoteFile(storage, crypto, 'Дневник.md', master, null, id);
    expect([...storage.files.keys()].filter((path) => path.startsWith('.pernoka/versions') || path.startsWith('.pernoka/crdt'))).toEqual([]);
  });
});
