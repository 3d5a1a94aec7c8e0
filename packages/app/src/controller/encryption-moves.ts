/**
 * Unlocking a note with the vault password, sealing a plain note into its encrypted file and turning
 * an encrypted note back into a plain one. A new name never lands on another note: the ".md" and
 * ".md.enc" twins of a name count as one.
 */
import {
  HINT_TOO_LONG_TEXT,
  LEGACY_CONTAINER_VERSION,
  MAX_HINT_BYTES,
  decryptNoteFile,
  encryptNoteFile,
  encryptedPathOf,
  openCheck,
  openContainer,
  plainPathOf,
  readEncryptedNote,
  readVaultCheck,
  upgradeLegacyNote,
  type ContainerInfo,
  type MasterKey,
  type NoteUnlockAnswer,
  type RemovalAnswer,
} from '../crypto';
import type { NoteStore } from '../notes';
import { baseNameOf, bytesEqual, crdtLogPathFor, isEncryptedNotePath, normalizeVaultPath, parentPathOf, utf8Encode } from '../vault';
import type { Attempt, EncryptionSlice } from './encryption';
import { mapWriteError } from './write-errors';

/** The note's name without ".md.enc" or ".md" (any letter case). */
function stemOf(path: string): string {
  const name = baseNameOf(path);
  const lower = name.toLowerCase();
  if (lower.endsWith('.md.enc')) return name.slice(0, -7);
  if (lower.endsWith('.md')) return name.slice(0, -3);
  return name;
}

/** The note's own twin name when it is free, else the first free numbered name with the extension. */
export async function freeTwinPath(store: NoteStore, from: string, wanted: string, extension: '.md' | '.md.enc'): Promise<string> {
  if (!(await store.isTaken(wanted, from))) return wanted;
  return store.freePath(parentPathOf(from), stemOf(from), extension, from);
}

export async function upgradeIfLegacy(s: EncryptionSlice, store: NoteStore, path: string, text: string, master: MasterKey): Promise<void> {
  try {
    await s.ctx.track(() => upgradeLegacyNote(store.storage, s.crypto, path, master, text));
  } catch {
    // The note stays a legacy container; it opens with the password again.
  }
}

/** Whether the vault key made from this salt may become the vault's: only over the vault's own salt. */
async function mayAdopt(s: EncryptionSlice, store: NoteStore, salt: Uint8Array): Promise<boolean> {
  const reference = s.master?.salt ?? (await readVaultCheck(store.storage))?.salt ?? null;
  return reference === null || bytesEqual(reference, salt);
}

/** The container at a path with its header, or null when it is missing, unreadable or no container. */
async function readSealed(s: EncryptionSlice, store: NoteStore, path: string) {
  const bytes = await store.storage.read(path).catch(() => null);
  const info = bytes === null ? null : s.crypto.parseHeader(bytes);
  return bytes === null || info === null ? null : { bytes, info };
}

/** The password is the vault's when the vault's check opens with the key it made over the vault's salt. */
async function isVaultPassword(s: EncryptionSlice, store: NoteStore, master: MasterKey): Promise<boolean> {
  const record = await readVaultCheck(store.storage).catch(() => null);
  if (record?.check == null || record.salt === null || !bytesEqual(record.salt, master.salt)) return false;
  return (await openCheck(s.crypto, record.check, master)) === true;
}

type Opened = { text: string; master: MasterKey };

/**
 * One password attempt on the container at a path, for the unlock guard: "none" when there is no
 * password or the file is damaged (no readable container, or the vault's own password does not open
 * it), "wrong" when the password does not open it, else its text and the key it opened with. A
 * legacy container carries no salt of its own; `legacySalt` gives it one.
 */
async function openWithPassword(
  s: EncryptionSlice,
  store: NoteStore,
  path: string,
  pw: string,
  legacySalt: (info: ContainerInfo) => Promise<Uint8Array>,
): Promise<Attempt<Opened | 'damaged' | null>> {
  if (pw === '') return { verdict: 'none', value: null };
  const damaged = { verdict: 'none' as const, value: 'damaged' as const };
  const sealed = await readSealed(s, store, path);
  if (sealed === null) return damaged;
  const { bytes, info } = sealed;
  const salt = info.version === LEGACY_CONTAINER_VERSION ? await legacySalt(info) : info.salt;
  // A salt too short to derive from is a damaged file, not a wrong password.
  const master = await s.crypto.deriveMaster(pw, salt).catch(() => null);
  if (master === null) return damaged;
  const text = await openContainer(s.crypto, bytes, master, pw).catch(() => null);
  if (text !== null) return { verdict: 'ok', value: { text, master } };
  if (info.version !== LEGACY_CONTAINER_VERSION && (await isVaultPassword(s, store, master))) return damaged;
  return { verdict: 'wrong', value: null };
}

export async function tryUnlock(s: EncryptionSlice, path: string, pw: string): Promise<NoteUnlockAnswer> {
  const store = s.ctx.store();
  if (store === null) return { kind: 'damaged' };
  await s.recovered(store);
  const normal = normalizeVaultPath(path);
  const outcome = await s.guarded(() =>
    openWithPassword(s, store, normal, pw, async () => (await s.vaultSalt()) ?? s.crypto.randomSalt()),
  );
  if (outcome.throttled) return { kind: 'throttled' };
  if (outcome.value === null || outcome.value === 'damaged') return { kind: outcome.value ?? 'wrong' };
  const { text, master: candidate } = outcome.value;
  // A note sealed under another vault's salt (imported, synced) opens, but its key does not become the vault's.
  if (await mayAdopt(s, store, candidate.salt)) {
    s.master = candidate;
    await s.rememberVault(candidate);
  }
  await s.adoptUnlocked(normal, text, candidate);
  return { kind: 'unlocked', text };
}

export async function unlock(s: EncryptionSlice, path: string, pw: string): Promise<string | null> {
  const answer = await tryUnlock(s, path, pw);
  return answer.kind === 'unlocked' ? answer.text : null;
}

export async function encryptNote(s: EncryptionSlice, path: string, hint: string | null): Promise<string | null> {
  const store = s.ctx.store();
  if (store === null) return null;
  const master = s.master;
  if (master === null) {
    s.ctx.reportError(s.ctx.texts().errors.vaultLocked);
    return null;
  }
  // The hint's length has two bytes in the container.
  if (hint !== null && utf8Encode(hint).length > MAX_HINT_BYTES) throw new Error(HINT_TOO_LONG_TEXT);
  await s.recovered(store);
  const current = await s.ctx.resolveSavePath(path);
  const result = await s.ctx.inNoteQueue(current, async () => {
    // Only a plain note is sealed: a container read as text would be sealed again.
    if (isEncryptedNotePath(current) || (await store.storage.stat(current)) === null) return null;
    const noteId = store.metaOf(current)?.id ?? stemOf(current);
    const target = await freeTwinPath(store, current, encryptedPathOf(current), '.md.enc');
    const encrypted = await encryptNoteFile(store.storage, s.crypto, current, master, hint, noteId, { target });
    // The plain entry leaves the index, and the index on disk at once: it held the note's text.
    await store.refresh(current);
    await store.refresh(encrypted);
    await store.persist().catch(() => undefined);
    return { encrypted, noteId };
  });
  if (result === null) return null;
  const { encrypted, noteId } = result;
  // The note's plain history goes from the sync target too.
  s.ctx.scheduleDelete(crdtLogPathFor(noteId));
  await s.ctx.refresh();
  let text = '';
  try {
    text = (await readEncryptedNote(store.storage, s.crypto, encrypted, master, null)) ?? '';
  } catch {
    text = '';
  }
  const key = await s.keyFromFile(store, encrypted, master);
  if (key !== null) s.putUnlocked(encrypted, text, key);
  s.ctx.noteMoved(current, encrypted);
  const route = s.ctx.getState().route;
  if (route.name === 'note' && (route.id === path || route.id === current)) {
    s.ctx.navigate({ name: 'note', id: encrypted }, { replace: true });
  }
  return encrypted;
}

export async function tryRemoveEncryption(s: EncryptionSlice, path: string, pw: string): Promise<RemovalAnswer> {
  const store = s.ctx.store();
  if (store === null) return { kind: 'damaged' };
  await s.recovered(store);
  const normal = normalizeVaultPath(path);
  const outcome = await s.guarded(() => openWithPassword(s, store, normal, pw, async (info) => (await s.vaultSalt()) ?? info.salt));
  if (outcome.throttled) return { kind: 'throttled' };
  if (outcome.value === null || outcome.value === 'damaged') return { kind: outcome.value ?? 'wrong' };
  const { master } = outcome.value;
  let plain: string | null;
  try {
    plain = await s.ctx.inNoteQueue(normal, async () => {
      const target = await freeTwinPath(store, normal, plainPathOf(normal), '.md');
      const written = await decryptNoteFile(store.storage, s.crypto, normal, master, pw, { target });
      if (written === null) return null;
      await store.refresh(normal);
      await store.refresh(written);
      return written;
    });
  } catch (error) {
    // The plain file may be written while the container stays: the next listing shows both.
    await s.ctx.refresh().catch(() => undefined);
    return { kind: 'failed', error: mapWriteError(error, s.ctx.texts()) };
  }
  // The container changed between the attempt and the write.
  if (plain === null) return { kind: 'damaged' };
  s.ctx.noteMoved(normal, plain);
  s.lockNote(normal);
  await s.ctx.refresh();
  return { kind: 'removed', path: plain };
}

export async function removeEncryption(s: EncryptionSlice, path: string, pw: string): Promise<string | null> {
  const answer = await tryRemoveEncryption(s, path, pw);
  if (answer.kind === 'failed') throw new Error(answer.error);
  return answer.kind === 'removed' ? answer.path : null;
}
