// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { Utf8Segments, decodeHere, type SegmentDecoder } from '../../src/host/utf8-segments';
import { seededRandom as random } from '../seeded-random';

const encode = (text: string) => new TextEncoder().encode(text);
const BITS = [
  encode('a'),
  encode('ж'),
  encode('ё'),
  encode('€'),
  encode('🦔'),
  encode('\ufeff'),
  new Uint8Array([0xef, 0xbb, 0xbf]),
  // Malformed: stray continuations, cut characters, bytes that start nothing, out-of-range seconds.
  new Uint8Array([0x80]),
  new Uint8Array([0xbf, 0xbf, 0xbf, 0xbf]),
  new Uint8Array([0xd0]),
  new Uint8Array([0xe2, 0x82]),
  new Uint8Array([0xf0, 0x9f, 0xa6]),
  new Uint8Array([0xc0, 0xaf]),
  new Uint8Array([0xe0, 0x80, 0x80]),
  new Uint8Array([0xed, 0xa0, 0x80]),
  new Uint8Array([0xf4, 0x90, 0x80, 0x80]),
  new Uint8Array([0xf5, 0xff, 0xfe]),
];

function bytesOf(next: () => number, count: number): Uint8Array {
  const parts: number[] = [];
  for (let i = 0; i < count; i++) parts.push(...BITS[Math.floor(next() * BITS.length)]);
  return new Uint8Array(parts);
}

function piecesOf(bytes: Uint8Array, next: () => number, largest: number): Uint8Array[] {
  const out: Uint8Array[] = [];
  for (let at = 0; at < bytes.length; ) {
    const length = 1 + Math.floor(next() * largest);
    // Each piece in a buffer of its own, as the ranges arrive.
    out.push(bytes.slice(at, at + length));
    at += length;
  }
  return out;
}

/** Decodes each segment after a delay of its own, so that later segments finish first. */
function outOfOrder(next: () => number): SegmentDecoder {
  return async (bytes, first) => {
    const copy = bytes.slice();
    await new Promise((resolve) => setTimeout(resolve, Math.floor(next() * 3)));
    return decodeHere(copy, first);
  };
}

describe('UTF-8 pieces decoded as segments side by side', () => {
  it('gives the text of the whole decoded at once, for any bytes cut anywhere', async () => {
    for (let seed = 1; seed <= 300; seed++) {
      const next = random(seed);
      const bytes = bytesOf(next, Math.floor(next() * 40));
      const segments = new Utf8Segments(outOfOrder(next));
      for (const piece of piecesOf(bytes, next, 1 + Math.floor(next() * 9))) segments.push(piece);
      expect({ seed, text: await segments.finish() }).toEqual({ seed, text: new TextDecoder().decode(bytes) });
    }
  });

  it('drops a byte-order mark only at the start, also when its bytes come in three pieces', async () => {
    const segments = new Utf8Segments(decodeHere);
    for (const byte of [0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf, 0x78]) segments.push(new Uint8Array([byte]));
    expect(await segments.finish()).toBe('\ufeffx');
  });

  it('rejects when a segment could not be decoded', async () => {
    const segments = new Utf8Segments(async () => {
      throw new Error('worker gone');
    });
    segments.push(encode('текст'));
    await expect(segments.finish()).rejects.toThrow('worker gone');
  });
});
