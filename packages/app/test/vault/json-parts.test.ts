// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { MemoryVaultStorage, readJson, utf8Decode, writeJsonInSteps } from '../../src/vault';

/** A memory storage that also writes in parts, keeping what it was handed. */
class PartsStorage extends MemoryVaultStorage {
  readonly parts: Uint8Array[] = [];
  wholeWrites = 0;
  override async write(path: string, data: Uint8Array): Promise<void> {
    this.wholeWrites++;
    await super.write(path, data);
  }
  async writeInParts(path: string, parts: AsyncIterable<Uint8Array>): Promise<void> {
    for await (const part of parts) this.parts.push(part.slice());
    const whole = new Uint8Array(this.parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of this.parts) {
      whole.set(part, at);
      at += part.length;
    }
    await super.write(path, whole);
  }
}

describe('JSON written in steps to a storage that writes in parts', () => {
  it('hands over the blocks as they are made, never the whole text, and they join to JSON.stringify', async () => {
    const notes = Array.from({ length: 3000 }, (_, n) => ({ meta: { id: `n${n}`, body: `заметка ${n} 😀 `.repeat(160) }, plain: 'текст', refs: [] }));
    const value = { version: 1, index: { version: 1, notes }, meta: { 'a.md': { id: 'a' } }, mtimes: {} };
    const storage = new PartsStorage();
    let pauses = 0;
    await writeJsonInSteps(storage, '.pernoka/index.json', value, { stepMs: 0, pause: async () => void pauses++ });
    expect(storage.wholeWrites).toBe(0);
    expect(storage.parts.length).toBeGreaterThan(2);
    // Full blocks of one size, the last one shorter; a block ends short by the bytes of a
    // character that did not fit whole (at most three: a fourth would make a character of four).
    const sizes = storage.parts.slice(0, -1).map((part) => part.length);
    const largest = Math.max(...sizes);
    expect(sizes.every((size) => size > largest - 4)).toBe(true);
    expect(Math.max(...storage.parts.map((part) => part.length))).toBeLessThanOrEqual(4 << 20);
    expect(pauses).toBeGreaterThan(1000);
    expect(utf8Decode((await storage.read('.pernoka/index.json'))!)).toBe(JSON.stringify(value));
    expect(await readJson(storage, '.pernoka/index.json')).toEqual(value);
  });

  it('passes a failure of the value on through the parts, so the storage can abort', async () => {
    const storage = new PartsStorage();
    const value = { ok: [1, 2], bad: { deep: { deeper: { n: 10n } } } };
    await expect(writeJsonInSteps(storage, 'x.json', value)).rejects.toThrow(/BigInt/);
    expect(await storage.read('x.json')).toBeNull();
  });
});
