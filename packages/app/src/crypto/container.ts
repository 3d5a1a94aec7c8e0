/**
 * The byte layout of an encrypted note (".md.enc"): a plain header (magic "PRNK", version, flags,
 * salt and nonce lengths, a 16-bit little-endian hint length, the salt, the nonce, the optional
 * 16-byte key id and the optional UTF-8 hint) followed by the AES-GCM output. Version 2 authenticates
 * every header byte; version 1 (legacy, read only) authenticates none.
 */
import { concatBytes, utf8Encode } from '../vault';

export const CONTAINER_MAGIC = 'PRNK';
export const CONTAINER_VERSION = 2;
export const LEGACY_CONTAINER_VERSION = 1;
export const FLAG_HINT = 1;
export const FLAG_KEY_ID = 2;
export const KEY_ID_LENGTH = 16;
export const SALT_LENGTH = 16;
export const NONCE_LENGTH = 12;
export const TAG_LENGTH = 16;
/** The fixed part of the header before the salt. */
export const FIXED_HEADER_LENGTH = 10;
/** The most hint bytes the 16-bit length can name. */
export const MAX_HINT_BYTES = 0xffff;

/** Failure of a write whose hint the container cannot hold. */
export const HINT_TOO_LONG_TEXT = 'Подсказка длиннее 65 535 байт не помещается в заметку';

const MAGIC_BYTES = utf8Encode(CONTAINER_MAGIC);
const lenient = new TextDecoder('utf-8', { ignoreBOM: true });

export interface ContainerHeaderFields {
  version: number;
  salt: Uint8Array;
  nonce: Uint8Array;
  keyId?: Uint8Array;
  hint?: string;
}

export interface ContainerFields extends ContainerHeaderFields {
  ciphertext: Uint8Array;
}

export interface ParsedContainer {
  magic: string;
  version: number;
  salt: Uint8Array;
  nonce: Uint8Array;
  ciphertext: Uint8Array;
  keyId?: Uint8Array;
  hint?: string;
  /** Every byte before the ciphertext, exactly as stored. */
  aad: Uint8Array;
}

export interface ContainerInfo {
  version: number;
  salt: Uint8Array;
  keyId?: Uint8Array;
  hint?: string;
}

/** The header bytes; refuses what the one-byte and two-byte length fields cannot hold. */
export function writeContainerHeader(fields: ContainerHeaderFields): Uint8Array {
  const keyId = fields.keyId ?? new Uint8Array(0);
  const hasKeyId = keyId.length > 0;
  if (hasKeyId && keyId.length !== KEY_ID_LENGTH) throw new Error(`Идентификатор ключа должен быть ${KEY_ID_LENGTH} байт`);
  if (fields.salt.length > 0xff || fields.nonce.length > 0xff) throw new Error('Соль и nonce не длиннее 255 байт');
  const hint = fields.hint !== undefined ? utf8Encode(fields.hint) : new Uint8Array(0);
  if (hint.length > MAX_HINT_BYTES) throw new Error(HINT_TOO_LONG_TEXT);
  const fixed = new Uint8Array(FIXED_HEADER_LENGTH);
  fixed.set(MAGIC_BYTES, 0);
  fixed[4] = fields.version & 0xff;
  fixed[5] = (fields.hint !== undefined ? FLAG_HINT : 0) | (hasKeyId ? FLAG_KEY_ID : 0);
  fixed[6] = fields.salt.length;
  fixed[7] = fields.nonce.length;
  fixed[8] = hint.length & 0xff;
  fixed[9] = hint.length >>> 8;
  return concatBytes(fixed, fields.salt, fields.nonce, hasKeyId ? keyId : new Uint8Array(0), hint);
}

export function buildContainer(fields: ContainerFields): Uint8Array {
  return concatBytes(writeContainerHeader(fields), fields.ciphertext);
}

/** The container's parts, or null when the bytes are no container. The version is not checked. */
export function parseContainer(bytes: Uint8Array): ParsedContainer | null {
  if (bytes.length < FIXED_HEADER_LENGTH) return null;
  for (let i = 0; i < MAGIC_BYTES.length; i++) if (bytes[i] !== MAGIC_BYTES[i]) return null;
  const version = bytes[4];
  const flags = bytes[5];
  const saltLength = bytes[6];
  const nonceLength = bytes[7];
  const hintLength = bytes[8] | (bytes[9] << 8);
  const keyIdLength = flags & FLAG_KEY_ID ? KEY_ID_LENGTH : 0;
  if (saltLength === 0 || nonceLength === 0) return null;
  // The hint length counts here even when no hint is flagged.
  if (FIXED_HEADER_LENGTH + saltLength + nonceLength + keyIdLength + hintLength > bytes.length) return null;
  let offset = FIXED_HEADER_LENGTH;
  const take = (n: number): Uint8Array => {
    const part = bytes.slice(offset, offset + n);
    offset += n;
    return part;
  };
  const salt = take(saltLength);
  const nonce = take(nonceLength);
  const keyId = keyIdLength > 0 ? take(keyIdLength) : undefined;
  const hint = flags & FLAG_HINT ? lenient.decode(take(hintLength)) : undefined;
  if (bytes.length - offset < TAG_LENGTH) return null;
  const parsed: ParsedContainer = {
    magic: CONTAINER_MAGIC,
    version,
    salt,
    nonce,
    ciphertext: bytes.slice(offset),
    aad: bytes.slice(0, offset),
  };
  if (keyId !== undefined) parsed.keyId = keyId;
  if (hint !== undefined) parsed.hint = hint;
  return parsed;
}

export function containerInfo(parsed: ParsedContainer): ContainerInfo {
  const info: ContainerInfo = { version: parsed.version, salt: parsed.salt };
  if (parsed.keyId !== undefined) info.keyId = parsed.keyId;
  if (parsed.hint !== undefined) info.hint = parsed.hint;
  return info;
}
