/**
 * Encrypted notes as files of the vault: sealing a plain note into its ".md.enc" file, writing a
 * new encrypted note, reading one, rewriting a legacy container, turning one back into a plain
 * note, reading the hint, and writing an edited body. The controller decides when.
 */
import {
  normalizeVaultPath,
  noteServiceFiles,
  readText,
  utf8Encode,
  writeAtomic,
  type VaultStorage,
} from '../vault';
import { LEGACY_CONTAINER_VERSION } from './container';
import type { MasterKey, NoteCrypto, NoteKey } from './note-crypto';

const ENC = '.md.enc';
const MD = '.md';

/** The ".md.enc" path of a note: the path itself when it is one, else with one ".md" replaced. */
export function encryptedPathOf(path: string): string {
  const normal = normalizeVaultPath(path);
  if (normal.endsWith(ENC)) return normal;
  return (normal.endsWith(MD) ? normal.slice(0, -MD.length) : normal) + ENC;
}

/** The ".md" path of an encrypted note; any other path unchanged. */
export function plainPathOf(path: string): string {
  const normal = normalizeVaultPath(path);
  return normal.endsWith(ENC) ? normal.slice(0, -ENC.length) + MD : normal;
}

export const noSuchNoteText = (path: string): string => `Нет такой заметки: ${path}`;

export interface EncryptTarget {
  /** Where the container goes; the path's own ".md.enc" twin by default. */
  target?: string;
}

/** Seals a fresh note key's container of the text, under the master key. */
async function sealNew(crypto: NoteCrypto, master: MasterKey, text: string, hint?: string): Promise<Uint8Array> {
  const key = await crypto.deriveNoteKey(master, crypto.randomKeyId());
  return crypto.encrypt(text, key, hint);
}

/**
 * Seals a plain note. The container is written first; then the plain file is overwritten with
 * zeros (a failure ignored) and removed (a failure fails the operation, the container stays).
 */
export async function encryptNoteFile(
  storage: VaultStorage,
  crypto: NoteCrypto,
  path: string,
  master: MasterKey,
  hint: string | null | undefined,
  noteId: string | null | undefined,
  { target }: EncryptTarget = {},
): Promise<string> {
  const plain = normalizeVaultPath(path);
  const text = await readText(storage, plain);
  if (text === null) throw new Error(noSuchNoteText(plain));
  const encrypted = normalizeVaultPath(target ?? encryptedPathOf(plain));
  await writeAtomic(storage, encrypted, await sealNew(crypto, master, text, hint ?? undefined));
  if (encrypted !== plain) {
    try {
      await storage.write(plain, new Uint8Array(utf8Encode(text).length));
    } catch {
      // The removal below is what matters.
    }
    await storage.remove(plain);
  }
  if (noteId !== null && noteId !== undefined && noteId !== '') {
    // Under both names of the id: a history written before ids kept their own names has plaintext too.
    for (const service of noteServiceFiles(noteId)) {
      try {
        await storage.remove(service);
      } catch {
        // Left for the next clean-up.
      }
    }
  }
  return encrypted;
}

/** A new encrypted note under a fresh key id; nothing else is touched. */
export async function writeEncryptedNote(
  storage: VaultStorage,
  crypto: NoteCrypto,
  path: string,
  master: MasterKey,
  text: string,
  hint?: string | null,
): Promise<string> {
  const encrypted = encryptedPathOf(path);
  await writeAtomic(storage, encrypted, await sealNew(crypto, master, text, hint ?? undefined));
  return encrypted;
}

/** The note's text: a legacy note with the password's key, any other with the master's note key. */
export async function readEncryptedNote(
  storage: VaultStorage,
  crypto: NoteCrypto,
  path: string,
  master: MasterKey | null,
  password?: string | null,
): Promise<string | null> {
  const bytes = await storage.read(normalizeVaultPath(path));
  if (bytes === null) return null;
  return openContainer(crypto, bytes, master, password);
}

/** `readEncryptedNote` over bytes already read. */
export async function openContainer(
  crypto: NoteCrypto,
  bytes: Uint8Array,
  master: MasterKey | null,
  password?: string | null,
): Promise<string | null> {
  const info = crypto.parseHeader(bytes);
  if (info === null) return null;
  if (info.version === LEGACY_CONTAINER_VERSION) {
    if (password === undefined || password === null) return null;
    return crypto.decrypt(bytes, await crypto.deriveLegacyKey(password, info.salt));
  }
  if (info.keyId === undefined || master === null) return null;
  return crypto.decrypt(bytes, await crypto.deriveNoteKey(master, info.keyId));
}

/** Rewrites a legacy container as version 2 under the master, keeping its hint. */
export async function upgradeLegacyNote(
  storage: VaultStorage,
  crypto: NoteCrypto,
  path: string,
  master: MasterKey,
  text: string,
): Promise<boolean> {
  const normal = normalizeVaultPath(path);
  const bytes = await storage.read(normal);
  if (bytes === null) return false;
  const info = crypto.parseHeader(bytes);
  if (info === null || info.version !== LEGACY_CONTAINER_VERSION) return false;
  try {
    await writeAtomic(storage, normal, await sealNew(crypto, master, text, info.hint));
    return true;
  } catch {
    return false;
  }
}

/**
 * Turns an encrypted note back into a plain one: the plain file is written first, then the
 * container removed. A wrong key touches nothing. `target` names the plain file when the
 * path's own ".md" twin is someone else's.
 */
export async function decryptNoteFile(
  storage: VaultStorage,
  crypto: NoteCrypto,
  path: string,
  master: MasterKey | null,
  password?: string | null,
  { target }: EncryptTarget = {},
): Promise<string | null> {
  const encrypted = normalizeVaultPath(path);
  const text = await readEncryptedNote(storage, crypto, encrypted, master, password);
  if (text === null) return null;
  const plain = normalizeVaultPath(target ?? plainPathOf(encrypted));
  await writeAtomic(storage, plain, utf8Encode(text));
  if (plain !== encrypted) await storage.remove(encrypted);
  return plain;
}

export async function readNoteHint(storage: VaultStorage, crypto: NoteCrypto, path: string): Promise<string | null> {
  const bytes = await storage.read(normalizeVaultPath(path));
  if (bytes === null) return null;
  return crypto.parseHeader(bytes)?.hint ?? null;
}

/** The save of an unlocked note's text: one storage write, the stored hint kept. */
export async function writeEncryptedBody(
  storage: VaultStorage,
  crypto: NoteCrypto,
  path: string,
  text: string,
  key: NoteKey,
): Promise<void> {
  const encrypted = encryptedPathOf(path);
  const hint = await readNoteHint(storage, crypto, encrypted);
  await storage.write(encrypted, await crypto.encrypt(text, key, hint ?? undefined));
}
