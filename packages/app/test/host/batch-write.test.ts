import { afterEach, describe, expect, it } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { WRITE_BATCH_BYTES, WRITE_BATCH_FILES, encodeWriteBatch, writeBatches } from '../../src/host/batch-write';
import { DesktopVaultStorage } from '../../src/host/vault-storage';
import { startFakeHostWithVault } from '../fake-host/use-fake-host';

const ROOT = '/home/user/Заметки';
const bytes = (text: string) => new TextEncoder().encode(text);
const text = (data: Uint8Array | null) => (data === null ? null : new TextDecoder().decode(data));

afterEach(() => {
  setBridgeTransport(null);
});

function countsSince(host: ReturnType<typeof startFakeHostWithVault>, mark: number): Record<string, number> {
  const out: Record<string, number> = {};
  for (const call of host.calls.slice(mark)) out[call.command] = (out[call.command] ?? 0) + 1;
  return out;
}

describe('batch writes', () => {
  it('encodes each file as its path and bytes, each behind its length', () => {
    const body = encodeWriteBatch([
      { path: 'Я.md', data: bytes('ab') },
      { path: 'b', data: new Uint8Array(0) },
    ]);
    expect(Array.from(body)).toEqual([5, 0, 0, 0, ...bytes('Я.md'), 2, 0, 0, 0, 97, 98, 1, 0, 0, 0, 98, 0, 0, 0, 0]);
  });

  it('splits by count and size, a file larger than a batch going alone', () => {
    const small = (n: number) => Array.from({ length: n }, (_, i) => ({ path: `${i}.md`, data: new Uint8Array(1) }));
    expect(writeBatches(small(WRITE_BATCH_FILES * 2 + 1)).map((batch) => batch.length)).toEqual([WRITE_BATCH_FILES, WRITE_BATCH_FILES, 1]);
    const big = { path: 'big.bin', data: new Uint8Array(WRITE_BATCH_BYTES + 1) };
    expect(writeBatches([...small(2), big, ...small(1)]).map((batch) => batch.map((file) => file.path))).toEqual([['0.md', '1.md'], ['big.bin'], ['0.md']]);
  });

  it('writes many files in few requests, answers each in order, and the listing learns them', async () => {
    const host = startFakeHostWithVault(ROOT);
    host.fs.addFile(`${ROOT}/old.md`, bytes('старое'));
    const storage = new DesktopVaultStorage(ROOT);
    await storage.list('');
    const files = Array.from({ length: WRITE_BATCH_FILES + 10 }, (_, i) => ({ path: `Папка ${i % 3}/n${i}.md`, data: bytes(`заметка ${i}`) }));
    const mark = host.calls.length;
    const outcomes = await storage.writeMany([...files, { path: 'a//b.md', data: bytes('x') }, { path: 'old.md', data: bytes('новое') }], { keepExisting: true });
    expect(countsSince(host, mark)).toEqual({ vault_write_batch: 2 });
    expect(outcomes.slice(0, files.length).every((outcome) => 'written' in outcome && outcome.stat !== null)).toBe(true);
    expect(outcomes.slice(files.length)).toEqual([{ error: 'недопустимый сегмент пути: a//b.md' }, { exists: true }]);
    expect(text(host.fs.readFile(`${ROOT}/Папка 1/n1.md`))).toBe('заметка 1');
    expect(text(host.fs.readFile(`${ROOT}/old.md`))).toBe('старое');
    // The written files' times come from the answers: no request to learn them.
    const before = host.calls.length;
    expect((await storage.stat('Папка 2/n2.md'))?.size).toBe(bytes('заметка 2').length);
    expect(host.calls.length).toBe(before);
  });

  it("lets a request's body go once the host answered, and leaves the files' own bytes alone", async () => {
    const host = startFakeHostWithVault(ROOT);
    const bodies: Uint8Array[] = [];
    host.override('vault_write_batch', (_args, request) => {
      bodies.push(request.body as Uint8Array);
      return [
        { size: 12, mtime: 1 },
        { size: 12, mtime: 1 },
      ];
    });
    const storage = new DesktopVaultStorage(ROOT);
    const files = [{ path: 'a.md', data: bytes('первая') }, { path: 'b.md', data: bytes('вторая') }];
    await storage.writeMany(files);
    expect(bodies.length).toBe(1);
    expect(bodies[0].byteLength).toBe(0);
    expect(files.map((file) => text(file.data))).toEqual(['первая', 'вторая']);
  });

  it('replaces by default, and a file the listing did not know sends the next look to the disk', async () => {
    const host = startFakeHostWithVault(ROOT);
    const storage = new DesktopVaultStorage(ROOT);
    await storage.list('');
    // Another program saves a file after the listing.
    host.fs.addFile(`${ROOT}/late.md`, bytes('чужое'));
    expect(await storage.writeMany([{ path: 'late.md', data: bytes('моё') }], { keepExisting: true })).toEqual([{ exists: true }]);
    expect((await storage.list('')).map((entry) => entry.name)).toEqual(['late.md']);
    await storage.writeMany([{ path: 'late.md', data: bytes('моё') }]);
    expect(text(host.fs.readFile(`${ROOT}/late.md`))).toBe('моё');
  });
});
