/**
 * Encrypted notes in the controller: the unlock guard, the vault key while the vault is open, and
 * the notes open in plain text with their keys, which lock again after the chosen minutes and all at
 * once when asked. One slice owns all of it; the controller reaches it through its seam.
 */
import type { AppHost } from '../boot/host-types';
import {
  NoteCrypto,
  UnlockGuard,
  openContainer,
  readNoteHint,
  writeEncryptedBody,
  writeEncryptedNote,
  recoverRekey,
  type BiometricUnlockResult,
  type BiometricsSwitchResult,
  type GuardClocks,
  type MasterKey,
  type NoteKey,
  type NoteUnlockAnswer,
  type PasswordChangeResult,
  type RemovalAnswer,
  type PasswordCheck,
  type VaultLockState,
} from '../crypto';
import type { ErrorTexts } from '../i18n';
import type { NoteStore } from '../notes';
import { prefKeys, type AppState, type Route, type UnlockedNote } from '../state';
import { normalizeVaultPath } from '../vault';
import type { AppController } from './controller';
import * as biometrics from './encryption-biometrics';
import * as moves from './encryption-moves';
import { followRenames } from './note-ops';
import * as password from './encryption-password';
import type { EncryptedNotes } from './seams';
import { mapWriteError } from './write-errors';

/** What the slice needs of the controller. */
export interface EncryptionContext {
  getState(): AppState;
  patch(partial: Partial<AppState>): void;
  store(): NoteStore | null;
  readonly host: AppHost;
  texts(): ErrorTexts;
  reportError(text: string): void;
  persistPref(key: string, value: unknown): void;
  resolveSavePath(path: string): Promise<string>;
  followRenames(path: string): string;
  noteMoved(from: string, to: string): void;
  refresh(): Promise<void>;
  navigate(route: Route, options?: { replace?: boolean }): void;
  scheduleDelete(path: string): void;
  /** Counts a write, so the controller's settling waits for it. */
  track<T>(work: () => Promise<T>): Promise<T>;
  /** Runs a write in the note's queue, after its earlier writes. */
  inNoteQueue<T>(path: string, work: () => Promise<T>): Promise<T>;
  /** Runs work alone: after every note write queued so far, before every later one. */
  exclusive<T>(work: () => Promise<T>): Promise<T>;
  autoLockMinutes(): number | null;
  setAutoLockField(minutes: number | null): void;
  encryptNewNotes(): boolean;
  setEncryptNewNotesField(on: boolean): void;
}

export interface EncryptionOptions {
  crypto?: NoteCrypto;
  /** Clocks of the unlock guard (tests); the wall clock also times auto-lock. */
  clocks?: GuardClocks;
}

/** What a save took when it started: the note's key and the vault key of that moment. */
interface HeldKey {
  key: NoteKey | null;
  master: MasterKey | null;
  generation: number;
}

type Guarded<T> = { throttled: true } | { throttled: false; value: T };

/** A password attempt's verdict for the guard: "none" counts neither way. */
export interface Attempt<T> {
  verdict: 'ok' | 'wrong' | 'none';
  value: T;
}

export class EncryptionSlice implements EncryptedNotes {
  readonly crypto: NoteCrypto;
  guard: UnlockGuard;
  /** The vault key while the vault is open. */
  master: MasterKey | null = null;
  /** Bumped when the notes' keys change (a password change): keys held before no longer seal. */
  keyGeneration = 0;
  private readonly clocks: GuardClocks;
  private attempts: Promise<unknown> = Promise.resolve();
  private readonly recoveries = new WeakMap<NoteStore, Promise<void>>();
  private readonly kicked = new WeakSet<NoteStore>();

  constructor(
    readonly ctx: EncryptionContext,
    options: EncryptionOptions = {},
  ) {
    this.crypto = options.crypto ?? new NoteCrypto();
    this.clocks = options.clocks ?? {};
    this.guard = UnlockGuard.empty(this.clocks);
  }

  private now(): number {
    return (this.clocks.now ?? Date.now)();
  }

  // ---- the unlock guard ----

  async restoreGuard(record: unknown): Promise<void> {
    this.guard = UnlockGuard.restore(record ?? null, this.clocks);
    this.mirrorGuard();
    await this.saveGuard();
  }

  unlockDelayLeftMs(): number {
    return this.guard.delayLeftMs();
  }

  private mirrorGuard(): void {
    const { failedAttempts, lockedUntil } = this.guard.record;
    this.ctx.patch({ failedAttempts, lockedUntil });
  }

  private async saveGuard(): Promise<void> {
    try {
      await this.ctx.host.prefs.set(prefKeys.unlockGuard, this.guard.record);
    } catch {
      // The next change saves the current record.
    }
  }

  /**
   * Every password check runs here, one at a time: refused while the delay runs, a wrong password
   * counted, a right one clearing the count.
   */
  guarded<T>(attempt: () => Promise<Attempt<T>>): Promise<Guarded<T>> {
    const run = this.attempts.then(async (): Promise<Guarded<T>> => {
      if (this.guard.delayLeftMs() > 0) return { throttled: true };
      const { verdict, value } = await attempt();
      if (verdict === 'wrong') {
        this.guard.registerFailure();
        this.mirrorGuard();
        void this.saveGuard();
      } else if (verdict === 'ok' && (this.guard.failedAttempts > 0 || this.guard.record.lockedUntil > 0)) {
        this.guard.reset();
        this.mirrorGuard();
        void this.saveGuard();
      }
      return { throttled: false, value };
    });
    this.attempts = run.catch(() => undefined);
    return run;
  }

  // ---- an interrupted password change ----

  /** Finishes (or clears away) a password change a crash interrupted, once per opened vault. */
  recovered(store: NoteStore): Promise<void> {
    let done = this.recoveries.get(store);
    if (done === undefined) {
      done = this.ctx.track(() => recoverRekey(store.storage)).then(
        (outcome) => {
          if (outcome === 'pending') this.recoveries.delete(store);
        },
        () => {
          this.recoveries.delete(store);
        },
      );
      this.recoveries.set(store, done);
    }
    return done;
  }

  // ---- the vault password ----

  vaultUnlocked(): boolean {
    return this.master !== null;
  }
  vaultSalt(): Promise<Uint8Array | null> {
    return password.vaultSalt(this);
  }
  async hasVaultPassword(): Promise<boolean> {
    return (await this.vaultSalt()) !== null;
  }
  vaultLockState(): Promise<VaultLockState> {
    return password.vaultLockState(this);
  }
  verifyVaultPassword(pw: string): Promise<PasswordCheck> {
    return password.verifyVaultPassword(this, pw);
  }
  unlockVault(pw: string): Promise<PasswordCheck> {
    return password.unlockVault(this, pw);
  }
  setVaultPassword(pw: string, withBiometrics = false): Promise<boolean> {
    return password.setVaultPassword(this, pw, withBiometrics);
  }
  changeVaultPassword(current: string, next: string): Promise<PasswordChangeResult> {
    return password.changeVaultPassword(this, current, next);
  }
  rememberVault(master: MasterKey): Promise<void> {
    return password.rememberVault(this, master);
  }

  // ---- Windows Hello ----

  enrollBiometrics(material: Uint8Array): Promise<boolean> {
    return biometrics.enrollBiometrics(this, material);
  }
  biometricsEnabled(): Promise<boolean> {
    return biometrics.biometricsEnabled(this);
  }
  setBiometricsEnabled(on: boolean, pw?: string | null): Promise<BiometricsSwitchResult> {
    return biometrics.setBiometricsEnabled(this, on, pw ?? null);
  }
  unlockWithBiometrics(path: string): Promise<BiometricUnlockResult> {
    return biometrics.unlockWithBiometrics(this, path);
  }

  // ---- unlocking ----

  /** The note's text with the vault password, or null (refused while the guard's delay runs). */
  unlock(path: string, pw: string): Promise<string | null> {
    return moves.unlock(this, path, pw);
  }

  /** `unlock` telling a wrong password, a refused attempt and a damaged file apart. */
  tryUnlock(path: string, pw: string): Promise<NoteUnlockAnswer> {
    return moves.tryUnlock(this, path, pw);
  }

  /** Reopens a note with the vault key already held. */
  async openEncrypted(path: string): Promise<string | null> {
    const store = this.ctx.store();
    const master = this.master;
    if (store === null || master === null) return null;
    await this.recovered(store);
    const normal = normalizeVaultPath(path);
    let text: string | null;
    try {
      const bytes = await store.storage.read(normal);
      text = bytes === null ? null : await openContainer(this.crypto, bytes, master, null);
    } catch {
      return null;
    }
    if (text === null) return null;
    await this.adoptUnlocked(normal, text, master);
    return text;
  }

  /** A legacy container is rewritten as version 2 first; the note then stays open under its note key. */
  async adoptUnlocked(path: string, text: string, master: MasterKey): Promise<void> {
    const store = this.ctx.store();
    if (store === null) return;
    await moves.upgradeIfLegacy(this, store, path, text, master);
    const key = await this.keyFromFile(store, path, master);
    if (key !== null) this.putUnlocked(path, text, key);
  }

  /** The note key of the container stored at the path, or null. */
  async keyFromFile(store: NoteStore, path: string, master: MasterKey): Promise<NoteKey | null> {
    try {
      const bytes = await store.storage.read(normalizeVaultPath(path));
      const keyId = bytes === null ? undefined : this.crypto.parseHeader(bytes)?.keyId;
      return keyId === undefined ? null : await this.crypto.deriveNoteKey(master, keyId);
    } catch {
      return null;
    }
  }

  // ---- the unlocked notes ----

  isUnlocked(path: string): boolean {
    return this.ctx.getState().unlocked[normalizeVaultPath(path)] !== undefined;
  }

  unlockedNote(path: string): { body: string; lockAt: number } | null {
    const entry = this.ctx.getState().unlocked[normalizeVaultPath(path)];
    return entry === undefined ? null : { body: entry.body, lockAt: entry.lockAt };
  }

  async hintFor(path: string): Promise<string | null> {
    const store = this.ctx.store();
    if (store === null) return null;
    try {
      return await readNoteHint(store.storage, this.crypto, path);
    } catch {
      return null;
    }
  }

  nextLockAt(t: number): number {
    const minutes = this.ctx.autoLockMinutes();
    return minutes === null ? Number.POSITIVE_INFINITY : t + minutes * 60_000;
  }

  putUnlocked(path: string, body: string, key: NoteKey): void {
    const t = this.now();
    const entry: UnlockedNote = { body, key, unlockedAt: t, lockAt: this.nextLockAt(t) };
    this.ctx.patch({ unlocked: { ...this.ctx.getState().unlocked, [normalizeVaultPath(path)]: entry } });
    this.secureFlag(true);
  }

  touchLock(path: string): void {
    const normal = normalizeVaultPath(path);
    const unlocked = this.ctx.getState().unlocked;
    const entry = unlocked[normal];
    if (entry === undefined) return;
    this.ctx.patch({ unlocked: { ...unlocked, [normal]: { ...entry, lockAt: this.nextLockAt(this.now()) } } });
  }

  lockNote(path: string): void {
    const normal = normalizeVaultPath(path);
    const unlocked = this.ctx.getState().unlocked;
    if (unlocked[normal] === undefined) return;
    const rest = { ...unlocked };
    delete rest[normal];
    this.ctx.patch({ unlocked: rest });
    if (Object.keys(rest).length === 0) this.secureFlag(false);
  }

  lockAll(): void {
    this.master = null;
    if (Object.keys(this.ctx.getState().unlocked).length > 0) this.ctx.patch({ unlocked: {} });
    this.secureFlag(false);
  }

  /** Every second while a vault is open: the notes whose time is up are locked (the vault key stays). */
  lockWatchTick(): void {
    const store = this.ctx.store();
    // Soon after a vault opens, an interrupted password change is finished (retried later by the operations).
    if (store !== null && !this.kicked.has(store)) {
      this.kicked.add(store);
      void this.recovered(store);
    }
    const t = this.now();
    const unlocked = this.ctx.getState().unlocked;
    const kept: Record<string, UnlockedNote> = {};
    let removed = false;
    for (const [path, entry] of Object.entries(unlocked)) {
      if (entry.lockAt <= t) removed = true;
      else kept[path] = entry;
    }
    if (!removed) return;
    this.ctx.patch({ unlocked: kept });
    if (Object.keys(kept).length === 0) this.secureFlag(false);
  }

  private secureFlag(on: boolean): void {
    try {
      this.ctx.host.platform.secureFlag(on);
    } catch {
      // Nothing to protect the window with.
    }
  }

  // ---- saving ----

  holdSaveKey(path: string, text: string): HeldKey {
    const state = this.ctx.getState();
    const current = this.ctx.followRenames(path);
    const entry = state.unlocked[current];
    if (entry !== undefined) this.ctx.patch({ unlocked: { ...state.unlocked, [current]: { ...entry, body: text } } });
    return { key: (entry?.key as NoteKey | undefined) ?? null, master: this.master, generation: this.keyGeneration };
  }

  /** The key to seal a note with: its open entry's, else one derived with the vault key from its stored key id. */
  async noteKeyFor(path: string): Promise<NoteKey | null> {
    const normal = normalizeVaultPath(path);
    const entry = this.ctx.getState().unlocked[normal];
    if (entry !== undefined) return entry.key as NoteKey;
    const store = this.ctx.store();
    if (store === null || this.master === null) return null;
    return this.keyFromFile(store, normal, this.master);
  }

  async saveEncrypted(path: string, text: string, held?: unknown): Promise<boolean> {
    const store = this.ctx.store();
    if (store === null) return false;
    const normal = normalizeVaultPath(path);
    const hold = isHeld(held) && held.generation === this.keyGeneration ? held : null;
    const entry = this.ctx.getState().unlocked[normal];
    let key: NoteKey | null = (entry?.key as NoteKey | undefined) ?? hold?.key ?? null;
    if (key === null) key = await this.noteKeyFor(normal);
    if (key === null && hold?.master) key = await this.keyFromFile(store, normal, hold.master);
    if (key === null) {
      this.ctx.reportError(this.ctx.texts().errors.encryptFailed);
      return false;
    }
    try {
      await writeEncryptedBody(store.storage, this.crypto, normal, text, key);
    } catch (error) {
      this.ctx.reportError(mapWriteError(error, this.ctx.texts()));
      return false;
    }
    this.touchLock(normal);
    return true;
  }

  // ---- creating, encrypting and decrypting ----

  async createEncryptedNote(folder: string, title: string): Promise<string | null> {
    const store = this.ctx.store();
    const master = this.master;
    if (store === null || master === null) return null;
    await this.recovered(store);
    const plain = await store.freePath(folder, title);
    const body = title !== '' ? `# ${title}\n\n` : '';
    const path = await writeEncryptedNote(store.storage, this.crypto, plain, master, body);
    await store.refresh(path);
    await this.ctx.refresh();
    const key = await this.keyFromFile(store, path, master);
    if (key !== null) this.putUnlocked(path, body, key);
    return path;
  }

  encryptNote(path: string, hint?: string | null): Promise<string | null> {
    return moves.encryptNote(this, path, hint ?? null);
  }

  removeEncryption(path: string, pw: string): Promise<string | null> {
    return moves.removeEncryption(this, path, pw);
  }

  /** `removeEncryption` telling its refusals and a failed write apart. */
  tryRemoveEncryption(path: string, pw: string): Promise<RemovalAnswer> {
    return moves.tryRemoveEncryption(this, path, pw);
  }

  // ---- settings ----

  setAutoLockMinutes(minutes: number | null): void {
    this.ctx.setAutoLockField(minutes);
    this.ctx.persistPref(prefKeys.autoLock, minutes);
  }
  getAutoLockMinutes(): number | null {
    return this.ctx.autoLockMinutes();
  }
  async setEncryptNewNotes(on: boolean): Promise<void> {
    this.ctx.setEncryptNewNotesField(on);
    await this.ctx.host.prefs.set(prefKeys.encryptNewNotes, on);
  }
  getEncryptNewNotes(): boolean {
    return this.ctx.encryptNewNotes();
  }
}

function isHeld(value: unknown): value is HeldKey {
  return typeof value === 'object' && value !== null && 'generation' in value;
}

/** The slice for the controller, over a narrow view of it. */
export function encryptedNotes(c: AppController, options: EncryptionOptions = {}): EncryptionSlice {
  const ctx: EncryptionContext = {
    getState: () => c.getState(),
    patch: (partial) => c.patch(partial),
    store: () => c.vault,
    host: c.host,
    texts: () => c.errorTexts,
    reportError: (text) => c.reportError(text),
    persistPref: (key, value) => c.persistPref(key, value),
    resolveSavePath: (path) => c.resolveSavePath(path),
    followRenames: (path) => followRenames(c, path),
    noteMoved: (from, to) => c.noteMoved(from, to),
    refresh: () => c.refresh(),
    navigate: (route, opts) => c.navigate(route, opts),
    scheduleDelete: (path) => c.scheduleDelete(path),
    track: (work) => c.writes.track(work),
    inNoteQueue: (path, work) => c.writes.run(path, work),
    exclusive: (work) => c.writes.exclusive(work),
    autoLockMinutes: () => c.settings.autoLockMinutes,
    setAutoLockField: (minutes) => {
      c.settings.autoLockMinutes = minutes;
    },
    encryptNewNotes: () => c.settings.encryptNewNotes,
    setEncryptNewNotesField: (on) => {
      c.settings.encryptNewNotes = on;
    },
  };
  return new EncryptionSlice(ctx, options);
}
