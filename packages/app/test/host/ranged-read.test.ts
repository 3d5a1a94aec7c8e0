/**
 * Large files read through the asset scheme in ranges: the pieces put together give the file exactly,
 * whatever the host's cap per answer, a file replaced meanwhile is never returned as a mix of two,
 * the text read so is the text of the whole file decoded at once, and the desktop storage reads large
 * files so while small ones and failures go through `read_file`.
 */
import { afterEach } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { assetUrlOf } from '../../src/host/media';
import { RangedReadError, readInRanges, readTextInRanges, readTextPartsInRanges, type RangeFetch } from '../../src/host/ranged-read';
import { DesktopVaultStorage } from '../../src/host/vault-storage';
import { GuardedStorage } from '../../src/controller/guarded-storage';
import { VaultGate } from '../../src/boot/vault-gate';
import { readJson, readJsonInParts, utf8Encode } from '../../src/vault';
import type { FakeHost } from '../fake-host/fake-host';
import { startFakeHostWithVault } from '../fake-host/use-fake-host';

const ROOT = '/home/user/Заметки';

afterEach(() => {
  setBridgeTransport(null);
});

function patterned(length: number, seed = 7): Uint8Array {
  const out = new Uint8Array(length);
  for (let i = 0; i < length; i++) out[i] = (i * 31 + seed) & 255;
  return out;
}

/**
 * Answers ranges as the host's asset scheme does: 206 with Content-Range, at most `cap` bytes, 416
 * past the end. `contentOf` is asked at every request, so a test can replace the file meanwhile.
 */
function rangeServer(contentOf: () => Uint8Array | null, cap: number, showRange = true): { fetch: RangeFetch; asked: string[] } {
  const asked: string[] = [];
  const fetch: RangeFetch = async (_url, init) => {
    const range = init.headers.Range;
    asked.push(range);
    const data = contentOf();
    if (data === null) return new Response('Not Found', { status: 404 });
    const [, from, to] = /^bytes=(\d+)-(\d+)$/.exec(range) ?? [];
    const first = Number(from);
    if (first >= data.length) return new Response(null, { status: 416, headers: { 'content-range': `bytes */${data.length}` } });
    const last = Math.min(Number(to), data.length - 1, first + cap - 1);
    return new Response(data.slice(first, last + 1), {
      status: 206,
      // The web view hides the header of an answer from another origin.
      headers: showRange ? { 'content-range': `bytes ${first}-${last}/${data.length}` } : {},
    });
  };
  return { fetch, asked };
}

describe('reading a file in ranges', () => {
  it.each([
    { size: 0, piece: 8, cap: 8, showRange: true },
    { size: 1, piece: 8, cap: 8, showRange: true },
    { size: 64, piece: 8, cap: 8, showRange: false },
    { size: 65, piece: 8, cap: 8, showRange: true },
    { size: 1000, piece: 64, cap: 64, showRange: false },
    // The host answers less than asked: the rest of each stretch is asked again.
    { size: 1000, piece: 64, cap: 24, showRange: true },
    { size: 1000, piece: 64, cap: 24, showRange: false },
    { size: 7, piece: 64, cap: 3, showRange: false },
  ])('gives back exactly the file of $size bytes (pieces of $piece, host cap $cap, range shown: $showRange)', async ({ size, piece, cap, showRange }) => {
    const file = patterned(size);
    const server = rangeServer(() => file, cap, showRange);
    const read = await readInRanges('/v/.pernoka/index.json', size, server.fetch, piece);
    expect(read).toEqual(file);
    // No stretch is asked for twice, and none past the end.
    const starts = server.asked.map((range) => Number(/^bytes=(\d+)-/.exec(range)![1]));
    expect(new Set(starts).size).toBe(starts.length);
    expect(starts.filter((at) => at > 0 && at >= size)).toEqual([]);
  });

  it('fails when an answer says the file is no longer the size it was (replaced while its pieces arrive)', async () => {
    let requests = 0;
    const before = patterned(100, 1);
    const after = patterned(130, 2);
    const server = rangeServer(() => (++requests > 2 ? after : before), 16);
    await expect(readInRanges('/v/big.bin', 100, server.fetch, 16)).rejects.toBeInstanceOf(RangedReadError);
  });

  it('fails when the file is shorter than the size it was read for', async () => {
    const server = rangeServer(() => patterned(40), 16, false);
    await expect(readInRanges('/v/big.bin', 100, server.fetch, 16)).rejects.toBeInstanceOf(RangedReadError);
  });

  it.each([
    { what: 'a missing file', fetch: (async () => new Response('Not Found', { status: 404 })) as RangeFetch },
    { what: 'a refused one', fetch: (async () => new Response('Forbidden', { status: 403 })) as RangeFetch },
    { what: 'an answer longer than asked', fetch: (async () => new Response(new Uint8Array(12), { status: 206 })) as RangeFetch },
    { what: 'an empty answer', fetch: (async () => new Response(new Uint8Array(0), { status: 206 })) as RangeFetch },
    { what: 'the whole file instead of a range', fetch: (async () => new Response(new Uint8Array(20), { status: 200 })) as RangeFetch },
    {
      what: 'an answer of another range than asked',
      fetch: (async () => new Response(new Uint8Array(4), { status: 206, headers: { 'content-range': 'bytes 4-7/20' } })) as RangeFetch,
    },
  ])('rejects $what', async ({ fetch }) => {
    await expect(readInRanges('/v/big.bin', 20, fetch, 8)).rejects.toBeInstanceOf(RangedReadError);
  });

  it('asks for the file by its asset URL', async () => {
    const urls: string[] = [];
    const file = patterned(10);
    const server = rangeServer(() => file, 8);
    await readInRanges(`${ROOT}/.pernoka/index.json`, 10, (url, init) => {
      urls.push(url);
      return server.fetch(url, init);
    });
    expect(new Set(urls)).toEqual(new Set([assetUrlOf(`${ROOT}/.pernoka/index.json`)]));
  });
});

/** Answers each range after a delay that makes later ranges arrive first. */
function outOfOrder(fetch: RangeFetch): RangeFetch {
  let n = 0;
  return async (url, init) => {
    const wait = 7 - (n++ % 8);
    await new Promise((resolve) => setTimeout(resolve, wait));
    return fetch(url, init);
  };
}

describe('reading a file as text in ranges', () => {
  const bom = new Uint8Array([0xef, 0xbb, 0xbf]);
  const mixed = utf8Encode('{"title":"Ёжик в тумане","emoji":"🦔✨","plain":"ääk"}\n'.repeat(2));
  const malformed = new Uint8Array([...utf8Encode('до '), 0xd0, 0x20, 0xff, 0xfe, ...utf8Encode(' 🦔 после'), 0xf0, 0x9f]);
  it.each([
    { what: 'Cyrillic, accents and 4-byte characters', bytes: mixed },
    { what: 'a leading byte-order mark', bytes: new Uint8Array([...bom, ...mixed]) },
    { what: 'a second byte-order mark after the first', bytes: new Uint8Array([...bom, ...bom, ...utf8Encode('x')]) },
    { what: 'malformed sequences and a cut final character', bytes: malformed },
  ])('gives the text of the whole file decoded at once: $what, with characters split between pieces', async ({ bytes }) => {
    const whole = new TextDecoder().decode(bytes);
    for (const piece of [1, 2, 3, 5, 7, 64]) {
      for (const cap of [piece, 2]) {
        const server = rangeServer(() => bytes, cap, false);
        expect(await readTextInRanges('/v/.pernoka/index.json', bytes.length, outOfOrder(server.fetch), piece)).toBe(whole);
      }
    }
  });

  it('gives the same text as parts, one per piece, taken in order however the pieces arrive', async () => {
    for (const { bytes } of [{ bytes: mixed }, { bytes: new Uint8Array([...bom, ...malformed]) }]) {
      const whole = new TextDecoder().decode(bytes);
      for (const piece of [1, 3, 7, 64]) {
        const server = rangeServer(() => bytes, 5, false);
        const parts: string[] = [];
        for await (const part of readTextPartsInRanges('/v/.pernoka/index.json', bytes.length, outOfOrder(server.fetch), piece, 3)) parts.push(part);
        expect(parts.join('')).toBe(whole);
        // Never joined: a part per piece or so (one that ends inside a character gives none).
        expect(parts.length).toBeGreaterThan(bytes.length / piece / 4);
      }
    }
  });

  it('fetches pieces only a few ahead of the part the reader takes, and stops with a reader that stops', async () => {
    const bytes = utf8Encode('ж'.repeat(500));
    const server = rangeServer(() => bytes, 1000, false);
    const asked = () => server.asked.length;
    const reader = readTextPartsInRanges('/v/big.json', bytes.length, server.fetch, 10, 4);
    const seen: number[] = [];
    for await (const _ of reader) {
      await new Promise((resolve) => setTimeout(resolve, 1));
      seen.push(asked());
      if (seen.length === 20) break;
    }
    // While the k-th part is with the reader, at most k + 4 pieces were asked for.
    expect(seen.every((count, k) => count <= k + 1 + 4)).toBe(true);
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(asked()).toBeLessThanOrEqual(20 + 4);
    // A failing piece fails the part where it is met.
    const failing = readTextPartsInRanges('/v/big.bin', 100, rangeServer(() => patterned(40), 16, false).fetch, 16);
    await expect((async () => {
      for await (const _ of failing) void _;
    })()).rejects.toBeInstanceOf(RangedReadError);
  });

  it('fails like the byte road when the file changed or an answer is wrong', async () => {
    const server = rangeServer(() => patterned(40), 16, false);
    await expect(readTextInRanges('/v/big.bin', 100, server.fetch, 16)).rejects.toBeInstanceOf(RangedReadError);
    await expect(readTextInRanges('/v/big.bin', 20, async () => new Response('Forbidden', { status: 403 }), 8)).rejects.toBeInstanceOf(RangedReadError);
  });
});

describe('the desktop storage reading large files', () => {
  const LARGE = `${ROOT}/.pernoka/index.json`;
  const FROM = 4096;

  function vaultWithLargeFile(): { host: FakeHost; file: Uint8Array } {
    const host = startFakeHostWithVault(ROOT);
    const file = patterned(FROM * 3 + 123);
    host.fs.addFile(LARGE, file);
    host.fs.addFile(`${ROOT}/заметка.md`, '# Заметка\n');
    return { host, file };
  }

  const reads = (host: FakeHost) => host.calls.filter((call) => call.command === 'plugin:fs|read_file').length;

  it('reads a file the listing knows to be large in ranges, and small ones in one request', async () => {
    const { host, file } = vaultWithLargeFile();
    const server = rangeServer(() => host.fs.fileAt(LARGE), 1000);
    const storage = new DesktopVaultStorage(ROOT, { largeReads: { fetch: server.fetch, fromBytes: FROM } });
    await storage.list('');
    expect(await storage.read('.pernoka/index.json')).toEqual(file);
    expect(server.asked.length).toBeGreaterThan(1);
    expect(reads(host)).toBe(0);
    expect(new TextDecoder().decode((await storage.read('заметка.md'))!)).toBe('# Заметка\n');
    expect(reads(host)).toBe(1);
  });

  it('reads the file in one request when the ranges fail, or when no listing vouches for its size', async () => {
    const { host, file } = vaultWithLargeFile();
    const failing: RangeFetch = async () => {
      throw new TypeError('Load failed');
    };
    const storage = new DesktopVaultStorage(ROOT, { largeReads: { fetch: failing, fromBytes: FROM } });
    expect(await storage.read('.pernoka/index.json')).toEqual(file);
    await storage.list('');
    expect(await storage.read('.pernoka/index.json')).toEqual(file);
    expect(reads(host)).toBe(2);
  });

  it('reads a file expected to be large in ranges before any listing, asking for its size alone', async () => {
    const { host, file } = vaultWithLargeFile();
    const server = rangeServer(() => host.fs.fileAt(LARGE), 1000);
    const storage = new DesktopVaultStorage(ROOT, { largeReads: { fetch: server.fetch, fromBytes: FROM } });
    const stats = () => host.calls.filter((call) => call.command === 'plugin:fs|stat').length;
    expect(await storage.readText('.pernoka/index.json', { large: true })).toBe(new TextDecoder().decode(file));
    expect({ reads: reads(host), ranged: server.asked.length > 1, listed: host.calls.some((call) => call.command === 'plugin:fs|read_tree') }).toEqual({
      reads: 0,
      ranged: true,
      listed: false,
    });
    // Its size and then its check afterwards; a small or missing file takes the one-request road.
    expect(stats()).toBe(2);
    expect(await storage.readText('заметка.md', { large: true })).toBe('# Заметка\n');
    expect(await storage.readText('нет.json', { large: true })).toBeNull();
    expect(reads(host)).toBe(2);
  });

  /** A storage over the large file that is replaced by `replacement` while its third piece is asked for. */
  function replacedWhileRead(host: ReturnType<typeof vaultWithLargeFile>['host'], replacement: Uint8Array): DesktopVaultStorage {
    let requests = 0;
    const server = rangeServer(() => host.fs.fileAt(LARGE), 1000, false);
    return new DesktopVaultStorage(ROOT, {
      largeReads: {
        fromBytes: FROM,
        fetch: (url, init) => {
          if (++requests === 3) host.fs.addFile(LARGE, replacement);
          return server.fetch(url, init);
        },
      },
    });
  }

  it('never answers a mix of two files when the file is replaced while its pieces arrive', async () => {
    const { host } = vaultWithLargeFile();
    const replacement = patterned(FROM * 3 + 500, 99);
    const storage = replacedWhileRead(host, replacement);
    await storage.list('');
    expect(await storage.read('.pernoka/index.json')).toEqual(replacement);
  });

  it('reads the text of a large file in ranges, through the guarded storage the stores use too', async () => {
    const host = startFakeHostWithVault(ROOT);
    const snapshot = utf8Encode(JSON.stringify({ version: 1, notes: Array.from({ length: 300 }, (_, i) => ({ title: `Заметка ${i} 🦔` })) }));
    host.fs.addFile(LARGE, snapshot);
    const server = rangeServer(() => host.fs.fileAt(LARGE), 1000);
    const storage = new GuardedStorage(new DesktopVaultStorage(ROOT, { largeReads: { fetch: outOfOrder(server.fetch), fromBytes: FROM } }), new VaultGate());
    await storage.list('');
    expect(await readJson(storage, '.pernoka/index.json')).toEqual(JSON.parse(new TextDecoder().decode(snapshot)));
    expect(server.asked.length).toBeGreaterThan(1);
    expect(reads(host)).toBe(0);
  });

  it('reads the text again in one request when the file is replaced while its pieces arrive, and null when it is gone', async () => {
    const { host } = vaultWithLargeFile();
    const replacement = utf8Encode('ё'.repeat(FROM * 2));
    const storage = replacedWhileRead(host, replacement);
    await storage.list('');
    expect(await storage.readText('.pernoka/index.json')).toBe('ё'.repeat(FROM * 2));
    expect(await storage.readText('заметка.md')).toBe('# Заметка\n');
    host.fs.remove(LARGE, false);
    expect(await storage.readText('.pernoka/index.json')).toBeNull();
    expect(await storage.readText('нет.md')).toBeNull();
  });

  it('reads a large snapshot in parts through the guarded storage, parsed as it comes, and again whole when it was replaced meanwhile', async () => {
    const host = startFakeHostWithVault(ROOT);
    const value = { version: 1, index: { version: 1, notes: Array.from({ length: 300 }, (_, i) => ({ meta: { title: `Заметка ${i} 🦔` }, plain: 'ё', refs: [] })) } };
    const snapshot = utf8Encode(JSON.stringify(value));
    host.fs.addFile(LARGE, snapshot);
    let replaceAt = 0;
    let requests = 0;
    const server = rangeServer(() => host.fs.fileAt(LARGE), 1000);
    const fetch: RangeFetch = (url, init) => {
      if (++requests === replaceAt) host.fs.addFile(LARGE, utf8Encode(JSON.stringify({ ...value, version: 2 })));
      return server.fetch(url, init);
    };
    const storage = new GuardedStorage(new DesktopVaultStorage(ROOT, { largeReads: { fetch: outOfOrder(fetch), fromBytes: FROM } }), new VaultGate());
    await storage.list('');
    expect(await readJsonInParts(storage, '.pernoka/index.json')).toEqual(value);
    expect({ ranged: server.asked.length > 1, reads: reads(host) }).toEqual({ ranged: true, reads: 0 });
    replaceAt = requests + 3;
    expect(await readJsonInParts(storage, '.pernoka/index.json')).toEqual({ ...value, version: 2 });
    // A small file comes as one part, a missing one as null.
    expect(await readJsonInParts(storage, 'заметка.md')).toBeNull();
    host.fs.addFile(`${ROOT}/мал.json`, '{"a":1}');
    storage.forgetListing();
    expect(await readJsonInParts(storage, 'мал.json')).toEqual({ a: 1 });
    expect(await storage.readTextInParts!('нет.json')).toBeNull();
  });

  it('still answers null for a large file that is gone since the listing', async () => {
    const { host } = vaultWithLargeFile();
    const server = rangeServer(() => host.fs.fileAt(LARGE), 1000);
    const storage = new DesktopVaultStorage(ROOT, { largeReads: { fetch: server.fetch, fromBytes: FROM } });
    await storage.list('');
    host.fs.remove(LARGE, false);
    expect(await storage.read('.pernoka/index.json')).toBeNull();
  });
});
