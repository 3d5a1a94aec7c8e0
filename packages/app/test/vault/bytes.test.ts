// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  bytesEqual,
  concatBytes,
  fnv1a32,
  fromBase64,
  isSealedBlob,
  randomHexId,
  shortContentHash,
  toBase64,
  toHex,
  utf8Decode,
  utf8Encode,
} from '../../src/vault';

describe('byte helpers', () => {
  it('hashes', () => {
    expect(fnv1a32('abc').toString(16)).toBe('1a47e90b');
    expect(fnv1a32(utf8Encode('abc'))).toBe(fnv1a32('abc'));
    expect(fnv1a32('')).toBe(2166136261);
    expect(shortContentHash(utf8Encode('abc'))).toBe('c96d99');
    expect(shortContentHash(new Uint8Array())).toMatch(/^[0-9a-f]{6}$/);
  });

  it('round-trips base64 and matches the platform encoder', () => {
    for (let n = 0; n < 12; n++) {
      const bytes = Uint8Array.from({ length: n }, (_, i) => (i * 73 + 11) & 255);
      const text = toBase64(bytes);
      expect(text).toBe(btoa(String.fromCharCode(...bytes)));
      expect(bytesEqual(fromBase64(text), bytes)).toBe(true);
    }
    expect(toBase64(new Uint8Array([1]))).toMatch(/==$/);
    expect(toBase64(new Uint8Array([1, 2]))).toMatch(/[^=]=$/);
    expect(toHex(fromBase64('aGVs\nbG8g\r\nd29y bGQ='))).toBe(toHex(utf8Encode('hello world')));
    expect(fromBase64('aGVsb')).toHaveLength(3);
    expect(fromBase64('Q')).toHaveLength(0);
  });

  it('encodes text, concatenates and compares', () => {
    expect(utf8Decode(new Uint8Array([0xef, 0xbb, 0xbf, 0x61]))).toBe('a');
    expect(utf8Decode(new Uint8Array([0x61, 0xff]))).toBe('a\ufffd');
    expect(toHex(concatBytes(new Uint8Array([1]), new Uint8Array(), new Uint8Array([2, 255])))).toBe('0102ff');
    expect(bytesEqual(new Uint8Array([1]), new Uint8Array([1, 0]))).toBe(false);
    expect(randomHexId()).toMatch(/^[0-9a-f]{24}$/);
    expect(isSealedBlob(new Uint8Array(29).fill(1))).toBe(true);
    expect(isSealedBlob(new Uint8Array(28).fill(1))).toBe(false);
    expect(isSealedBlob(new Uint8Array(40))).toBe(false);
  });
});
