import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryVaultStorage, TMP_FOLDER } from '../../src/vault';
import { REKEY_JOURNAL_PATH, readEncryptedNote } from '../../src/crypto';
import { encryptedForEachTest, fastCrypto, tick, vaultWithNotes } from './encryption-harness';
import { Clock, settle } from './fake-app-host';

const OLD = 'старый-пароль';
const NEW = 'новый-пароль-2';
const TEXTS = { 'a.md': 'первая', 'b.md': 'вторая', 'dir/c.md': 'третья' };

const boot = encryptedForEachTest();
afterEach(() => {
  vi.useRealTimers();
});

async function opensWith(storage: MemoryVaultStorage, path: string, password: string): Promise<string | null> {
  const bytes = await storage.read(path);
  const info = bytes && fastCrypto.parseHeader(bytes);
  if (!info) return null;
  return readEncryptedNote(storage, fastCrypto, path, await fastCrypto.deriveMaster(password, info.salt), password);
}

/**
 * Lets the storage make `k` changes (writes, renames, removals, new folders) and crashes at the next:
 * `image()` is the storage as the crash left it, or null when the work finished first.
 */
function crashAt(storage: MemoryVaultStorage, k: number): { image: () => MemoryVaultStorage | null } {
  let left = k;
  let image: MemoryVaultStorage | null = null;
  for (const name of ['write', 'rename', 'remove', 'mkdir'] as const) {
    const original = (storage[name] as (...args: unknown[]) => Promise<void>).bind(storage);
    (storage as unknown as Record<string, unknown>)[name] = async (...args: unknown[]) => {
      if (image !== null || left-- <= 0) {
        image ??= storage.clone();
        throw new Error('сбой: процесс остановлен');
      }
      return original(...args);
    };
  }
  return { image: () => image };
}

/** Every note opens with exactly one of the passwords, all with the same one, and the vault agrees. */
async function expectWhole(storage: MemoryVaultStorage): Promise<string> {
  const h = await boot(storage);
  await h.controller.vaultLockState(); // the interrupted change is finished or cleared first
  const under = new Set<string>();
  for (const [plain, text] of Object.entries(TEXTS)) {
    const withOld = await opensWith(storage, `${plain}.enc`, OLD);
    const withNew = await opensWith(storage, `${plain}.enc`, NEW);
    expect([withOld, withNew].filter((t) => t !== null), plain).toEqual([text]);
    under.add(withOld !== null ? OLD : NEW);
  }
  expect(under.size).toBe(1);
  const password = [...under][0];
  expect(await h.controller.unlockVault(password)).toBe('ok');
  expect(await storage.read(REKEY_JOURNAL_PATH)).toBeNull();
  expect(storage.paths().filter((p) => p.startsWith(`${TMP_FOLDER}/rekey-`))).toEqual([]);
  return password;
}

describe('changing the vault password is all or nothing', () => {
  it('after a crash at any step, every note opens with one of the two passwords and none is lost', async () => {
    const base = await vaultWithNotes(OLD, TEXTS);
    const seen = new Set<string>();
    for (let k = 0; ; k++) {
      const storage = base.clone();
      const h = await boot(storage);
      const crash = crashAt(storage, k);
      await h.controller.changeVaultPassword(OLD, NEW).catch(() => null);
      await h.controller.settleWrites();
      const image = crash.image();
      seen.add(await expectWhole(image ?? storage));
      if (image === null) break;
    }
    // Crashes early kept the old password, crashes late finished the change.
    expect(seen).toEqual(new Set([OLD, NEW]));
  }, 60_000);

  it('finishes a change interrupted after its journal soon after the vault opens', async () => {
    const base = await vaultWithNotes(OLD, TEXTS);
    let image: MemoryVaultStorage | null = null;
    for (let k = 0; image === null || (await image.read(REKEY_JOURNAL_PATH)) === null; k++) {
      const storage = base.clone();
      const h = await boot(storage);
      const crash = crashAt(storage, k);
      await h.controller.changeVaultPassword(OLD, NEW).catch(() => null);
      image = crash.image();
      expect(image, 'a crash point with the journal written').not.toBeNull();
    }
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] });
    const clock = new Clock();
    const h = await boot(image, { clock });
    await tick(1_000, clock);
    await h.controller.settleWrites();
    expect(await image.read(REKEY_JOURNAL_PATH)).toBeNull();
    for (const [plain, text] of Object.entries(TEXTS)) expect(await opensWith(image, `${plain}.enc`, NEW)).toBe(text);
  }, 60_000);

  it('a failed write leaves every note under the old password and says so', async () => {
    const storage = await vaultWithNotes(OLD, TEXTS);
    const h = await boot(storage);
    storage.failWriteOnce = 1;
    expect(await h.controller.changeVaultPassword(OLD, NEW)).toEqual({ ok: false, changed: 0, failed: [], reason: 'write' });
    expect(await expectWhole(storage)).toBe(OLD);
  });

  it('goes by what is on disk when the journal write reports a failure', async () => {
    for (const landed of [true, false]) {
      const storage = await vaultWithNotes(OLD, TEXTS);
      const h = await boot(storage);
      const write = storage.write.bind(storage);
      const rename = storage.rename.bind(storage);
      const journalWrite = async (target: string, work: () => Promise<void>) => {
        if (target !== REKEY_JOURNAL_PATH) return work();
        if (landed) await work();
        throw new Error('нет ответа');
      };
      storage.write = (path, data) => journalWrite(path, () => write(path, data));
      storage.rename = (from, to) => journalWrite(to, () => rename(from, to));
      const result = await h.controller.changeVaultPassword(OLD, NEW);
      expect(result.ok, `landed ${landed}`).toBe(landed);
      storage.write = write;
      storage.rename = rename;
      expect(await expectWhole(storage)).toBe(landed ? NEW : OLD);
    }
  });

  it('leaves a note the old password cannot open as it was and reports it', async () => {
    const storage = await vaultWithNotes(OLD, TEXTS);
    await storage.write('b.md.enc', new TextEncoder().encode('не контейнер'));
    const h = await boot(storage);
    const oldSalt = (await h.controller.vaultSalt())!;
    const result = await h.controller.changeVaultPassword(OLD, NEW);
    expect(result).toEqual({ ok: true, changed: 2, failed: ['b.md.enc'] });
    expect(new TextDecoder().decode((await storage.read('b.md.enc'))!)).toBe('не контейнер');
    expect(await opensWith(storage, 'a.md.enc', NEW)).toBe('первая');
    expect(await h.controller.vaultSalt()).not.toEqual(oldSalt);
    h.controller.lockAll();
    expect(await h.controller.unlockVault(NEW)).toBe('ok');
  });

  it('a save that started during the change lands under the new password', async () => {
    const storage = await vaultWithNotes(OLD, TEXTS);
    const h = await boot(storage);
    await h.controller.unlock('a.md.enc', OLD);
    // The editor saves while the new containers are being staged: its save waits, holding the old key.
    const write = storage.write.bind(storage);
    let saved = false;
    storage.write = async (path, data) => {
      if (!saved && path.startsWith(`${TMP_FOLDER}/rekey-`)) {
        saved = true;
        void h.controller.save('a.md.enc', 'правка во время смены');
      }
      return write(path, data);
    };
    expect((await h.controller.changeVaultPassword(OLD, NEW)).ok).toBe(true);
    expect(saved).toBe(true);
    await settle(h.controller);
    expect(await opensWith(storage, 'a.md.enc', NEW)).toBe('правка во время смены');
  });
});

describe('encrypting a note survives a crash at any step', () => {
  it('leaves the text either in the plain note or in the container', async () => {
    for (let k = 0; ; k++) {
      const storage = new MemoryVaultStorage({ files: { 'a.md': 'единственная копия' } });
      const h = await boot(storage);
      await h.controller.setVaultPassword(OLD);
      await h.controller.settleWrites();
      const crash = crashAt(storage, k);
      await h.controller.encryptNote('a.md').catch(() => null);
      await h.controller.settleWrites();
      const image = crash.image() ?? storage;
      const plain = await image.read('a.md');
      const kept = plain !== null && new TextDecoder().decode(plain) === 'единственная копия';
      expect(kept || (await opensWith(image, 'a.md.enc', OLD)) === 'единственная копия', `crash at ${k}`).toBe(true);
      if (crash.image() === null) break;
    }
  }, 60_000);
});

describe('locking', () => {
  it('the hide road flushes the editor first: its last edit is sealed although the lock comes at once', async () => {
    const storage = await vaultWithNotes(OLD, TEXTS);
    const h = await boot(storage);
    await h.controller.unlock('a.md.enc', OLD);
    // A stand-in for the open editor's flush: it hands its text to save and does not wait.
    const flushEditor = () => void h.controller.save('a.md.enc', 'последняя правка');
    flushEditor();
    h.controller.lockAll();
    expect(h.controller.getState().unlocked).toEqual({});
    expect(h.controller.vaultUnlocked()).toBe(false);
    await settle(h.controller);
    expect(h.controller.getState().syncError).toBeNull();
    expect(await opensWith(storage, 'a.md.enc', OLD)).toBe('последняя правка');
    expect(await h.controller.openEncrypted('a.md.enc')).toBeNull();
  });

  it('the owner switch flushes the editor first: typing not yet saved is sealed before the notes lock', async () => {
    const storage = await vaultWithNotes(OLD, TEXTS);
    // The open editor holds typing its autosave has not handed over yet; its flush hands it over once.
    let typed: string | null = null;
    const h = await boot(storage, {
      vaults: { 'anna@example.ru': new MemoryVaultStorage() },
      flushEditor: () => {
        if (typed !== null) void h.controller.save('a.md.enc', typed);
        typed = null;
      },
    });
    await h.controller.unlock('a.md.enc', OLD);
    typed = 'набрано перед входом';
    h.controller.patch({ account: { email: 'anna@example.ru', marketingOptIn: false, analyticsOptIn: false } });
    expect(await h.controller.switchOwner()).toBe(true);
    await settle(h.controller);
    expect(h.controller.getState().syncError).toBeNull();
    expect(h.controller.getState().unlocked).toEqual({});
    expect(await opensWith(storage, 'a.md.enc', OLD)).toBe('набрано перед входом');
  });

  it('counts a save of an unlocked note only when its container was written', async () => {
    const storage = await vaultWithNotes(OLD, TEXTS);
    const h = await boot(storage);
    await h.controller.unlock('a.md.enc', OLD);
    const counted = vi.spyOn(h.controller, 'noteSaved');
    storage.failWriteAt = 'a.md.enc';
    await h.controller.save('a.md.enc', 'не дошло до диска');
    await settle(h.controller);
    expect(h.controller.getState().syncError).not.toBeNull();
    expect(counted).not.toHaveBeenCalled();
    storage.failWriteAt = null;
    await h.controller.save('a.md.enc', 'дошло');
    await settle(h.controller);
    expect(counted.mock.calls).toEqual([['a.md.enc', { length_bucket: 'xs', encrypted: true }]]);
  });

  it('locks a note left alone after the chosen minutes, keeps the vault key, and never with auto-lock off', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout'] });
    const storage = await vaultWithNotes(OLD, TEXTS);
    const clock = new Clock();
    const h = await boot(storage, { prefs: { 'security.autoLockMinutes': 1 }, clock });
    await h.controller.unlock('a.md.enc', OLD);
    await tick(40_000, clock);
    h.controller.touchLock('a.md.enc');
    await tick(40_000, clock);
    expect(h.controller.isUnlocked('a.md.enc')).toBe(true);
    await tick(21_000, clock);
    expect(h.controller.isUnlocked('a.md.enc')).toBe(false);
    expect(await h.controller.openEncrypted('a.md.enc')).toBe('первая');

    h.controller.setAutoLockMinutes(null);
    await h.controller.openEncrypted('b.md.enc');
    expect(h.controller.unlockedNote('b.md.enc')?.lockAt).toBe(Number.POSITIVE_INFINITY);
    await tick(3_600_000, clock);
    expect(h.controller.isUnlocked('b.md.enc')).toBe(true);
    expect(h.host.prefs.values.get('security.autoLockMinutes')).toBeNull();
  });
});

