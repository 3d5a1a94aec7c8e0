import { createSHA256 } from 'hash-wasm';
import { describe, expect, it } from 'vitest';
import { sha256Hex } from '../../src/import/sha256';
import { seededRandom } from '../seeded-random';

describe('SHA-256', () => {
  it.each([
    ['', 'e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855'],
    ['abc', 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'],
    ['abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq', '248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1'],
  ])('gives the published digest of %j', (text, digest) => {
    expect(sha256Hex(new TextEncoder().encode(text))).toBe(digest);
  });

  it('gives what a reference implementation gives at every length around the block edges and beyond', async () => {
    const reference = await createSHA256();
    const random = seededRandom(5);
    for (const length of [1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 6144, 100_003]) {
      const bytes = Uint8Array.from({ length }, () => Math.floor(random() * 256));
      expect(sha256Hex(bytes), `${length} bytes`).toBe(reference.init().update(bytes).digest('hex'));
    }
  });
});
