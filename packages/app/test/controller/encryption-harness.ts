/** A booted controller with the encryption slice over a memory vault, on cheap key derivations. */
import { afterEach, vi } from 'vitest';
import { NoteCrypto, buildContainer } from '../../src/crypto';
import { encryptedNotes, type EncryptionSlice } from '../../src/controller/encryption';
import { MemoryVaultStorage } from '../../src/vault';
import { Clock, fakeAppHost, makeController, type Harness } from './fake-app-host';

/** Argon2id with the least memory and one pass: the same code paths, milliseconds per derivation. */
export const fastCrypto = new NoteCrypto({ argon2: { memorySize: 64, iterations: 1, parallelism: 1 } });

export interface CryptoHarness extends Harness {
  storage: MemoryVaultStorage;
  slice: EncryptionSlice;
}

export async function bootEncrypted(
  files: Record<string, string | Uint8Array> | MemoryVaultStorage = {},
  {
    prefs = {},
    clock = new Clock(),
    vaults = {},
    flushEditor,
  }: {
    prefs?: Record<string, unknown>;
    clock?: Clock;
    /** The vaults of other owners. */
    vaults?: Record<string, MemoryVaultStorage>;
    /** The open editor's flush. */
    flushEditor?: () => unknown;
  } = {},
): Promise<CryptoHarness> {
  const storage = files instanceof MemoryVaultStorage ? files : new MemoryVaultStorage({ now: clock.now, files });
  const host = fakeAppHost({ prefs: { onboarded: true, ...prefs }, vaults: { ...vaults, local: storage } });
  let slice: EncryptionSlice | null = null;
  const harness = makeController(
    host,
    {
      store: { renameDelayMs: 3_600_000 },
      ...(flushEditor ? { flushEditor } : {}),
      seams: (c) => ({ encryption: (slice = encryptedNotes(c, { crypto: fastCrypto, clocks: { now: clock.now, monotonic: clock.now } })) }),
    },
    clock,
  );
  await harness.controller.boot();
  return { ...harness, storage, slice: slice! };
}

/** A vault holding encrypted notes sealed under the password (and plain ones), made through a first controller. */
/** For a test file: `bootEncrypted`, each controller it boots disposed after its test. */
export function encryptedForEachTest(): typeof bootEncrypted {
  const open: CryptoHarness[] = [];
  afterEach(() => {
    for (const h of open.splice(0)) h.controller.dispose();
  });
  return async (...args) => {
    const h = await bootEncrypted(...args);
    open.push(h);
    return h;
  };
}

export async function vaultWithNotes(password: string, encrypted: Record<string, string>, plain: Record<string, string> = {}): Promise<MemoryVaultStorage> {
  const h = await bootEncrypted(plain);
  await h.controller.setVaultPassword(password);
  for (const [path, text] of Object.entries(encrypted)) {
    await h.storage.write(path, new TextEncoder().encode(text));
    await h.controller.refresh();
    await h.controller.encryptNote(path);
  }
  await h.controller.settleWrites();
  h.controller.dispose();
  return h.storage;
}

/** Lets timers and queued callbacks of the fake clock run. */
export async function tick(ms: number, clock: Clock): Promise<void> {
  clock.advance(ms);
  await vi.advanceTimersByTimeAsync(ms);
}

/** A version-1 container as older builds wrote it: the Argon2id output of the password is the AES key. */
export async function legacyContainer(password: string, text: string, hint?: string): Promise<Uint8Array> {
  const salt = fastCrypto.randomSalt();
  const material = await fastCrypto.deriveMasterMaterial(password, salt);
  const key = await crypto.subtle.importKey('raw', material as Uint8Array<ArrayBuffer>, 'AES-GCM', false, ['encrypt']);
  const nonce = crypto.getRandomValues(new Uint8Array(12));
  const body = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv: nonce }, key, new TextEncoder().encode(text)));
  return buildContainer({ version: 1, salt, nonce, ...(hint !== undefined ? { hint } : {}), ciphertext: body });
}
