/**
 * Keys and sealing of encrypted notes. The vault password and the vault salt give 32 bytes of
 * master material through Argon2id (hash-wasm); imported as an HKDF-SHA-256 base key they are the
 * master key; HKDF over it with the vault salt and the note's key id gives the note's AES-GCM-256
 * key. Legacy (version 1) keys are the Argon2id output of the password over the file's own salt.
 */
import { argon2id } from 'hash-wasm';
import { randomBytes, toHex, utf8Encode } from '../vault';
import {
  CONTAINER_VERSION,
  KEY_ID_LENGTH,
  LEGACY_CONTAINER_VERSION,
  NONCE_LENGTH,
  SALT_LENGTH,
  containerInfo,
  parseContainer,
  writeContainerHeader,
  type ContainerInfo,
} from './container';

export interface Argon2Params {
  iterations: number;
  /** KiB of memory. */
  memorySize: number;
  parallelism: number;
  hashLength: number;
}

export const argon2Params: Readonly<Argon2Params> = Object.freeze({ iterations: 3, memorySize: 65536, parallelism: 4, hashLength: 32 });

/** The vault's key while it is open: the HKDF base key and the salt it was derived with. */
export interface MasterKey {
  readonly key: CryptoKey;
  readonly salt: Uint8Array;
}

/** A note's AES-GCM key; its salt and key id are known to the cipher that made it. */
export type NoteKey = CryptoKey;

/** The 13-byte prefix of every note key's HKDF info. */
const NOTE_KEY_INFO_PREFIX = 'pernoka-note:';

export const UNKNOWN_SALT_TEXT = 'Ключ получен не через deriveNoteKey — соль контейнера неизвестна';
export const NOT_A_NOTE_KEY_TEXT = 'Шифровать можно только ключом заметки из deriveNoteKey (контейнер версии 2)';
const EMPTY_PASSWORD_TEXT = 'Пароль не может быть пустым';
const SHORT_SALT_TEXT = 'Соль короче 8 байт';

// Every key made here, with what it is tied to (whatever instance made it).
const saltOfKey = new WeakMap<CryptoKey, Uint8Array>();
const keyIdOfKey = new WeakMap<CryptoKey, Uint8Array>();

const lenient = new TextDecoder('utf-8');

/** The bytes as a buffer WebCrypto takes. */
function buf(bytes: Uint8Array): Uint8Array<ArrayBuffer> {
  return bytes as Uint8Array<ArrayBuffer>;
}

export interface NoteCryptoOptions {
  /** Values that replace the fixed Argon2id parameters (benchmarks and tests). */
  argon2?: Partial<Argon2Params>;
  /** The crypto provider; the page's own by default. */
  subtle?: SubtleCrypto;
}

export class NoteCrypto {
  readonly params: Argon2Params;
  private readonly subtle: SubtleCrypto;

  constructor(options: NoteCryptoOptions = {}) {
    this.params = { ...argon2Params, ...options.argon2 };
    this.subtle = options.subtle ?? globalThis.crypto.subtle;
  }

  randomSalt(): Uint8Array {
    return randomBytes(SALT_LENGTH);
  }

  randomKeyId(): Uint8Array {
    return randomBytes(KEY_ID_LENGTH);
  }

  /** Argon2id of the password's UTF-8 bytes (as typed) over the salt; the caller zeroes the result. */
  async deriveMasterMaterial(password: string, salt: Uint8Array): Promise<Uint8Array> {
    if (password === '') throw new Error(EMPTY_PASSWORD_TEXT);
    if (salt.length < 8) throw new Error(SHORT_SALT_TEXT);
    const secret = utf8Encode(password);
    try {
      return await argon2id({
        password: secret,
        salt,
        iterations: this.params.iterations,
        memorySize: this.params.memorySize,
        parallelism: this.params.parallelism,
        hashLength: this.params.hashLength,
        outputType: 'binary',
      });
    } finally {
      secret.fill(0);
    }
  }

  /** The master key from material the caller still owns (and zeroes). */
  async importMaster(material: Uint8Array, salt: Uint8Array): Promise<MasterKey> {
    const key = await this.subtle.importKey('raw', buf(material), 'HKDF', false, ['deriveKey']);
    return { key, salt: salt.slice() };
  }

  async deriveMaster(password: string, salt: Uint8Array): Promise<MasterKey> {
    const material = await this.deriveMasterMaterial(password, salt);
    try {
      return await this.importMaster(material, salt);
    } finally {
      material.fill(0);
    }
  }

  async deriveNoteKey(master: MasterKey, keyId: Uint8Array): Promise<NoteKey> {
    const info = utf8Encode(NOTE_KEY_INFO_PREFIX + toHex(keyId));
    const key = await this.subtle.deriveKey(
      { name: 'HKDF', hash: 'SHA-256', salt: buf(master.salt), info: buf(info) },
      master.key,
      { name: 'AES-GCM', length: 256 },
      false,
      ['encrypt', 'decrypt'],
    );
    saltOfKey.set(key, master.salt.slice());
    keyIdOfKey.set(key, keyId.slice());
    return key;
  }

  /** The version-1 key of a legacy container: tied to its salt only. */
  async deriveLegacyKey(password: string, salt: Uint8Array): Promise<NoteKey> {
    const material = await this.deriveMasterMaterial(password, salt);
    try {
      const key = await this.subtle.importKey('raw', buf(material), { name: 'AES-GCM' }, false, ['encrypt', 'decrypt']);
      saltOfKey.set(key, salt.slice());
      return key;
    } finally {
      material.fill(0);
    }
  }

  /** A version-2 container of the text; a non-empty hint is stored in the clear and authenticated. */
  async encrypt(text: string, key: NoteKey, hint?: string): Promise<Uint8Array> {
    const salt = saltOfKey.get(key);
    if (salt === undefined) throw new Error(UNKNOWN_SALT_TEXT);
    const keyId = keyIdOfKey.get(key);
    if (keyId === undefined) throw new Error(NOT_A_NOTE_KEY_TEXT);
    const nonce = randomBytes(NONCE_LENGTH);
    const header = writeContainerHeader({
      version: CONTAINER_VERSION,
      salt,
      nonce,
      keyId,
      ...(hint !== undefined && hint !== '' ? { hint } : {}),
    });
    const plain = utf8Encode(text);
    try {
      const sealed = await this.subtle.encrypt({ name: 'AES-GCM', iv: buf(nonce), additionalData: buf(header), tagLength: 128 }, key, buf(plain));
      const out = new Uint8Array(header.length + sealed.byteLength);
      out.set(header, 0);
      out.set(new Uint8Array(sealed), header.length);
      return out;
    } finally {
      plain.fill(0);
    }
  }

  /** The text, or null for anything that does not open with the key. Never rejects. */
  async decrypt(bytes: Uint8Array, key: NoteKey): Promise<string | null> {
    const parsed = parseContainer(bytes);
    if (parsed === null) return null;
    if (parsed.version !== CONTAINER_VERSION && parsed.version !== LEGACY_CONTAINER_VERSION) return null;
    const params: AesGcmParams = { name: 'AES-GCM', iv: buf(parsed.nonce), tagLength: 128 };
    if (parsed.version === CONTAINER_VERSION) params.additionalData = buf(parsed.aad);
    try {
      const plain = new Uint8Array(await this.subtle.decrypt(params, key, buf(parsed.ciphertext)));
      const text = lenient.decode(plain);
      plain.fill(0);
      return text;
    } catch {
      return null;
    }
  }

  parseHeader(bytes: Uint8Array): ContainerInfo | null {
    const parsed = parseContainer(bytes);
    return parsed === null ? null : containerInfo(parsed);
  }
}

