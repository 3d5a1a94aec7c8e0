/**
 * The vault password: the vault salt, whether the vault is open, locked or has no password,
 * checking a password, opening the vault with it, setting the first one and changing it.
 */
import {
  RekeyStage,
  RekeyUncertain,
  buildVaultCheck,
  openCheck,
  openContainer,
  readVaultCheck,
  writeVaultCheck,
  type MasterKey,
  type PasswordChangeResult,
  type PasswordCheck,
  type VaultLockState,
} from '../crypto';
import type { NoteStore } from '../notes';
import { prefKeys } from '../state';
import { normalizeVaultPath, readFiles } from '../vault';
import type { Attempt, EncryptionSlice } from './encryption';

/** The encrypted notes of the state's list, in list order. */
export function encryptedPaths(s: EncryptionSlice): string[] {
  return s.ctx
    .getState()
    .notes.filter((note) => note.encrypted)
    .map((note) => normalizeVaultPath(note.path));
}

/** The first encrypted note of the list whose file reads and parses, with its bytes. */
export async function firstEncryptedNote(s: EncryptionSlice, store: NoteStore): Promise<{ path: string; bytes: Uint8Array } | null> {
  for (const path of encryptedPaths(s)) {
    try {
      const bytes = await store.storage.read(path);
      if (bytes !== null && s.crypto.parseHeader(bytes) !== null) return { path, bytes };
    } catch {
      // The next one may read.
    }
  }
  return null;
}

export async function vaultSalt(s: EncryptionSlice): Promise<Uint8Array | null> {
  if (s.master !== null) return s.master.salt;
  const store = s.ctx.store();
  if (store === null) return null;
  await s.recovered(store);
  const record = await readVaultCheck(store.storage);
  if (record?.salt) return record.salt;
  const first = await firstEncryptedNote(s, store);
  return first === null ? null : (s.crypto.parseHeader(first.bytes)?.salt ?? null);
}

export async function vaultLockState(s: EncryptionSlice): Promise<VaultLockState> {
  if (s.master !== null) return 'open';
  const store = s.ctx.store();
  if (store === null || (await vaultSalt(s)) === null) return 'none';
  const record = await readVaultCheck(store.storage);
  if (record?.check) return 'locked';
  return encryptedPaths(s).length > 0 ? 'locked' : 'none';
}

/** Writes the check record for the master key; a failure is ignored (the next opening writes it). */
export async function rememberVault(s: EncryptionSlice, master: MasterKey): Promise<void> {
  const store = s.ctx.store();
  if (store === null) return;
  try {
    const record = await buildVaultCheck(s.crypto, master);
    await s.ctx.track(() => writeVaultCheck(store.storage, record));
  } catch {
    // Written again at the next opening.
  }
}

/** Tests a password against the record's check, else against the first encrypted note. Counts nothing. */
async function testPassword(s: EncryptionSlice, pw: string): Promise<Attempt<{ check: 'ok' | 'wrong' | 'unknown'; master: MasterKey | null }>> {
  const unknown = { verdict: 'none' as const, value: { check: 'unknown' as const, master: null } };
  const store = s.ctx.store();
  if (store === null) return unknown;
  if (pw === '') return { verdict: 'wrong', value: { check: 'wrong', master: null } };
  const salt = await vaultSalt(s);
  if (salt === null) return unknown;
  // A stored salt too short to derive from leaves nothing to check against.
  const master = await s.crypto.deriveMaster(pw, salt).catch(() => null);
  if (master === null) return unknown;
  const record = await readVaultCheck(store.storage);
  let opened: boolean | null = null;
  if (record?.check) opened = await openCheck(s.crypto, record.check, master);
  if (opened === null) {
    const first = await firstEncryptedNote(s, store);
    if (first === null) return unknown;
    try {
      opened = (await openContainer(s.crypto, first.bytes, master, pw)) !== null;
    } catch {
      opened = false;
    }
  }
  return opened ? { verdict: 'ok', value: { check: 'ok', master } } : { verdict: 'wrong', value: { check: 'wrong', master: null } };
}

/** A password test through the unlock guard. */
async function checked(s: EncryptionSlice, pw: string): Promise<{ check: PasswordCheck; master: MasterKey | null }> {
  const outcome = await s.guarded(() => testPassword(s, pw));
  return outcome.throttled ? { check: 'throttled', master: null } : outcome.value;
}

export async function verifyVaultPassword(s: EncryptionSlice, pw: string): Promise<PasswordCheck> {
  return (await checked(s, pw)).check;
}

export async function unlockVault(s: EncryptionSlice, pw: string): Promise<PasswordCheck> {
  const { check, master } = await checked(s, pw);
  if (check === 'ok' && master !== null) {
    s.master = master;
    await rememberVault(s, master);
  }
  return check;
}

/** The first password of a vault that has none; refused (false) when it already has one. */
export async function setVaultPassword(s: EncryptionSlice, pw: string, withBiometrics: boolean): Promise<boolean> {
  const store = s.ctx.store();
  if (store === null || pw === '') return false;
  // A second password would leave notes that only the first one opens.
  if ((await vaultLockState(s)) !== 'none') return false;
  // A stored salt too short to derive from (a damaged record that guards no note) is replaced.
  const found = await vaultSalt(s);
  const salt = found !== null && found.length >= 8 ? found : s.crypto.randomSalt();
  const material = await s.crypto.deriveMasterMaterial(pw, salt);
  try {
    const master = await s.crypto.importMaster(material, salt);
    s.master = master;
    await rememberVault(s, master);
    if (withBiometrics && (await s.enrollBiometrics(material))) {
      await s.ctx.host.prefs.set(prefKeys.biometrics, true).catch(() => undefined);
    }
  } finally {
    material.fill(0);
  }
  return true;
}

/**
 * Re-seals every encrypted note under a new salt and password, all or nothing: the new containers
 * are staged first, and a failed write leaves every note under the old password.
 */
export async function changeVaultPassword(s: EncryptionSlice, current: string, next: string): Promise<PasswordChangeResult> {
  const refused = (reason: PasswordChangeResult['reason'], extra: Partial<PasswordChangeResult> = {}): PasswordChangeResult => ({
    ok: false,
    changed: 0,
    failed: [],
    reason,
    ...extra,
  });
  const store = s.ctx.store();
  if (store === null || (await vaultSalt(s)) === null) return refused('unknown');
  const { check, master: old } = await checked(s, current);
  if (check === 'throttled') return refused('throttled', { retryInMs: s.unlockDelayLeftMs() });
  if (check !== 'ok' || old === null) return refused(check === 'wrong' ? 'wrong' : 'unknown');
  if (next === '') return refused('unknown');

  const salt = s.crypto.randomSalt();
  const material = await s.crypto.deriveMasterMaterial(next, salt);
  try {
    const master = await s.crypto.importMaster(material, salt);
    // Alone: no save of an encrypted note may land between staging and moving the containers.
    const outcome = await s.ctx.exclusive(() => s.ctx.track(() => reseal(s, store, old, current, master)));
    if (outcome === null) return refused('write');
    s.master = master;
    s.keyGeneration++;
    if (Object.keys(s.ctx.getState().unlocked).length > 0) s.ctx.patch({ unlocked: {} });
    s.ctx.host.platform.secureFlag(false);
    if (await s.biometricsEnabled()) {
      if (!(await s.enrollBiometrics(material))) await s.ctx.host.prefs.set(prefKeys.biometrics, false).catch(() => undefined);
    }
    return { ok: true, changed: outcome.changed, failed: outcome.failed };
  } finally {
    material.fill(0);
  }
}

/** Notes are read, opened and re-sealed per batch: one host request for a batch's reads, bounded memory. */
const RESEAL_BATCH = 64;

/** The batch's files (null for one missing or unreadable). */
async function readBatch(store: NoteStore, paths: string[]): Promise<(Uint8Array | null)[]> {
  try {
    return await readFiles(store.storage, paths);
  } catch {
    return Promise.all(paths.map((path) => store.storage.read(path).catch(() => null)));
  }
}

/** Stages every note's new container, then commits; null when a staging write failed (nothing changed). */
async function reseal(
  s: EncryptionSlice,
  store: NoteStore,
  old: MasterKey,
  current: string,
  master: MasterKey,
): Promise<{ changed: number; failed: string[] } | null> {
  const stage = new RekeyStage(store.storage);
  const failed: string[] = [];
  try {
    const paths = encryptedPaths(s);
    for (let from = 0; from < paths.length; from += RESEAL_BATCH) {
      const batch = paths.slice(from, from + RESEAL_BATCH);
      const files = await readBatch(store, batch);
      const sealed: { path: string; container: Uint8Array }[] = [];
      for (const [i, path] of batch.entries()) {
        const bytes = files[i];
        const text = bytes === null ? null : await openContainer(s.crypto, bytes, old, current).catch(() => null);
        if (bytes === null || text === null) {
          failed.push(path);
          continue;
        }
        const key = await s.crypto.deriveNoteKey(master, s.crypto.randomKeyId());
        sealed.push({ path, container: await s.crypto.encrypt(text, key, s.crypto.parseHeader(bytes)?.hint) });
      }
      await stage.putAll(sealed);
    }
    const record = await buildVaultCheck(s.crypto, master);
    const left = await stage.commit(record);
    return { changed: stage.entries.length - left.length, failed: [...failed, ...left] };
  } catch (error) {
    if (!(error instanceof RekeyUncertain)) await stage.discard();
    return null;
  }
}
