/**
 * The vault's check record ".pernoka/crypto.json": the vault salt and a small container sealed with
 * the master key, which tells a right password from a wrong one before any note is touched.
 */
import { CRYPTO_RECORD_PATH, fromBase64, readJson, toBase64, utf8Encode, writeJson, type VaultStorage } from '../vault';
import type { MasterKey, NoteCrypto } from './note-crypto';

export interface VaultCheck {
  version: 1;
  salt: string;
  check?: string;
}

/** The fixed 22-byte text sealed in every check. */
const CHECK_TEXT = 'pernoka vault check v1';
/** The fixed 16-byte key id of the check's note key. */
const CHECK_KEY_ID = utf8Encode('pernoka-check-id');

/** The record's salt (decoded) and check text, or null when there is no usable record. */
export interface StoredCheck {
  salt: Uint8Array | null;
  check: string | null;
}

export async function readVaultCheck(storage: VaultStorage): Promise<StoredCheck | null> {
  let raw: unknown;
  try {
    raw = await readJson(storage, CRYPTO_RECORD_PATH);
  } catch {
    return null;
  }
  if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) return null;
  const record = raw as Record<string, unknown>;
  const salt = typeof record.salt === 'string' && record.salt !== '' ? fromBase64(record.salt) : null;
  const check = typeof record.check === 'string' && record.check !== '' ? record.check : null;
  return { salt: salt !== null && salt.length > 0 ? salt : null, check };
}

/** The record for a master key: its salt and, when sealing works, the check. */
export async function buildVaultCheck(crypto: NoteCrypto, master: MasterKey): Promise<VaultCheck> {
  const record: VaultCheck = { version: 1, salt: toBase64(master.salt) };
  try {
    const key = await crypto.deriveNoteKey(master, CHECK_KEY_ID);
    record.check = toBase64(await crypto.encrypt(CHECK_TEXT, key));
  } catch {
    // A record without its check still names the salt.
  }
  return record;
}

export async function writeVaultCheck(storage: VaultStorage, record: VaultCheck): Promise<void> {
  await writeJson(storage, CRYPTO_RECORD_PATH, record);
}

/** Whether the check opens with the master: null when it is no check at all. */
export async function openCheck(crypto: NoteCrypto, check: string, master: MasterKey): Promise<boolean | null> {
  let bytes: Uint8Array;
  try {
    bytes = fromBase64(check);
  } catch {
    return null;
  }
  const info = crypto.parseHeader(bytes);
  if (info === null || info.keyId === undefined) return null;
  try {
    const key = await crypto.deriveNoteKey(master, info.keyId);
    return (await crypto.decrypt(bytes, key)) === CHECK_TEXT;
  } catch {
    return false;
  }
}
