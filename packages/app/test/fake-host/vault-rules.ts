/** The host's vault path rules and header decoding, with the host's texts. */
import { HostFailure } from './wire';

/** The host's check of a vault-relative path; answers the absolute path below `root` ("/"-joined). */
export function resolveInVault(root: string, relative: string): string {
  if (relative === '') throw new HostFailure('пустой путь');
  if (relative.startsWith('/') || relative.startsWith('\\')) {
    throw new HostFailure(`путь должен быть относительным: ${relative}`);
  }
  const parts: string[] = [];
  for (const segment of relative.split('/')) {
    if (segment === '' || segment === '.') throw new HostFailure(`пустой сегмент пути: ${relative}`);
    if (segment === '..') throw new HostFailure(`выход за пределы vault'а: ${relative}`);
    // A control byte (NUL above all) is refused as well: a C API would cut the path short there.
    if (segment.includes('\\') || segment.includes(':') || /[\u0000-\u001f\u007f]/.test(segment)) {
      throw new HostFailure(`недопустимый сегмент пути: ${segment}`);
    }
    parts.push(segment);
  }
  return [root === '/' ? '' : root, ...parts].join('/');
}

const HEX = /^[0-9a-fA-F]{2}$/;

/** Percent-decoding of a header value; "+" stays "+", the result must be UTF-8. */
export function decodePathHeader(value: string): string {
  const bytes: number[] = [];
  const raw = new TextEncoder().encode(value);
  for (let i = 0; i < raw.length; i++) {
    if (raw[i] !== 0x25) {
      bytes.push(raw[i]);
      continue;
    }
    if (i + 2 >= raw.length) throw new HostFailure(`обрезанная последовательность в пути: ${value}`);
    const pair = String.fromCharCode(raw[i + 1], raw[i + 2]);
    if (!HEX.test(pair)) throw new HostFailure(`нечитаемая последовательность в пути: ${value}`);
    bytes.push(parseInt(pair, 16));
    i += 2;
  }
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(Uint8Array.from(bytes));
  } catch {
    throw new HostFailure(`путь не в UTF-8: ${value}`);
  }
}

/** A header value the host accepts at all: tab and visible ASCII only. */
export function isPrintableHeader(value: string | undefined): value is string {
  return value !== undefined && /^[\t\x20-\x7e]*$/.test(value);
}
