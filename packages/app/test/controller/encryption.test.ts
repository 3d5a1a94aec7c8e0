import { describe, expect, it } from 'vitest';
import { CRYPTO_RECORD_PATH, STORE_INDEX_PATH, crdtLogPathFor, fromBase64, utf8Encode, versionsPathFor } from '../../src/vault';
import { buildContainer, readEncryptedNote, readVaultCheck } from '../../src/crypto';
import { encryptedForEachTest, fastCrypto, legacyContainer, vaultWithNotes, type CryptoHarness } from './encryption-harness';
import { queueFile, settle } from './fake-app-host';

const PW = 'верный-пароль';
const boot = encryptedForEachTest();

/** Whether the note's container opens with the password (its own salt; the legacy key for version 1). */
async function opensWith(h: { storage: CryptoHarness['storage'] }, path: string, password: string): Promise<string | null> {
  const bytes = await h.storage.read(path);
  const info = bytes && fastCrypto.parseHeader(bytes);
  if (!info) return null;
  return readEncryptedNote(h.storage, fastCrypto, path, await fastCrypto.deriveMaster(password, info.salt), password);
}

describe('the vault password', () => {
  it('goes from none to open, locks, and opens again only with the right password', async () => {
    const h = await boot({ 'a.md': '# A\n' });
    const c = h.controller;
    expect(await c.vaultLockState()).toBe('none');
    expect(await c.setVaultPassword(PW)).toBe(true);
    const record = JSON.parse(h.storage.snapshot()[CRYPTO_RECORD_PATH]);
    expect(Object.keys(record)).toEqual(['version', 'salt', 'check']);
    expect(fromBase64(record.salt)).toHaveLength(16);
    expect(await c.vaultLockState()).toBe('open');
    c.lockAll();
    expect(await c.vaultLockState()).toBe('locked');
    expect(await c.unlockVault('не тот')).toBe('wrong');
    expect(c.vaultUnlocked()).toBe(false);
    expect(await c.unlockVault(PW)).toBe('ok');
    expect(await c.unlockVault('')).toBe('wrong');
  });

  it('refuses a second password, open or locked: the change road is the way', async () => {
    const h = await boot();
    await h.controller.setVaultPassword(PW);
    expect(await h.controller.setVaultPassword('второй-пароль')).toBe(false);
    h.controller.lockAll();
    expect(await h.controller.setVaultPassword('второй-пароль')).toBe(false);
    expect(await h.controller.unlockVault(PW)).toBe('ok');
  });

  it('checks against the first encrypted note when the record is gone, and writes it again', async () => {
    const storage = await vaultWithNotes(PW, { 'a.md': 'секрет' });
    await storage.remove(CRYPTO_RECORD_PATH);
    const h = await boot(storage);
    expect(await h.controller.vaultLockState()).toBe('locked');
    expect(await h.controller.unlockVault('нет')).toBe('wrong');
    expect(await h.controller.unlockVault(PW)).toBe('ok');
    expect((await readVaultCheck(storage))?.check).toBeTruthy();
  });
});

describe('every password check goes through the unlock guard', () => {
  const ops: [string, (h: CryptoHarness, pw: string) => Promise<unknown>, unknown][] = [
    ['verifyVaultPassword', (h, pw) => h.controller.verifyVaultPassword(pw), 'throttled'],
    ['unlockVault', (h, pw) => h.controller.unlockVault(pw), 'throttled'],
    ['unlock', (h, pw) => h.controller.unlock('a.md.enc', pw), null],
    ['removeEncryption', (h, pw) => h.controller.removeEncryption('a.md.enc', pw), null],
    ['changeVaultPassword', async (h, pw) => (await h.controller.changeVaultPassword(pw, 'новый-пароль')).reason ?? 'ok', 'throttled'],
  ];
  it.each(ops)('%s: refused during the delay, failures counted, a right password clears them', async (_name, attempt, refused) => {
    const storage = await vaultWithNotes(PW, { 'a.md': 'секрет' });
    const h = await boot(storage);
    for (let n = 0; n < 5; n++) await attempt(h, `wrong-${n}`);
    expect(h.controller.getState().failedAttempts).toBe(5);
    expect(h.controller.unlockDelayLeftMs()).toBe(30_000);
    // Even the right password is not tried while the delay runs, and nothing more is counted.
    expect(await attempt(h, PW)).toEqual(refused);
    expect(h.controller.getState().failedAttempts).toBe(5);
    expect(await opensWith(h, 'a.md.enc', PW)).toBe('секрет');
    h.clock.advance(30_000);
    expect(await attempt(h, PW)).not.toEqual(refused);
    expect(h.controller.getState()).toMatchObject({ failedAttempts: 0, lockedUntil: 0 });
    expect(h.host.prefs.values.get('security.unlockGuard')).toEqual({ failedAttempts: 0, lastFailureAt: 0, lockedUntil: 0 });
  });

  it('restores the stored count at boot and saves it back corrected', async () => {
    const h = await boot({}, { prefs: { 'security.unlockGuard': { failedAttempts: 5, lastFailureAt: 0, lockedUntil: 9e15 } } });
    expect(h.controller.unlockDelayLeftMs()).toBe(30_000);
    expect(h.controller.getState().failedAttempts).toBe(5);
    expect(h.host.prefs.values.get('security.unlockGuard')).toMatchObject({ lockedUntil: h.clock.t + 30_000 });
  });
});

describe('unlocking notes', () => {
  it('checks a vault of legacy notes against its first note and rewrites a note it opens as version 2', async () => {
    const h = await boot({ 'old.md.enc': await legacyContainer(PW, 'давнее', 'кот'), 'b.md.enc': await legacyContainer(PW, 'второе') });
    const c = h.controller;
    const first = c.getState().notes.find((note) => note.encrypted)!.path;
    expect(await c.vaultSalt()).toEqual(fastCrypto.parseHeader((await h.storage.read(first))!)!.salt);
    expect(await c.verifyVaultPassword(PW)).toBe('ok');
    const before = await h.storage.read('old.md.enc');
    expect(await c.unlock('old.md.enc', 'не тот')).toBeNull();
    expect(await h.storage.read('old.md.enc')).toEqual(before);
    expect(c.getState().failedAttempts).toBe(1);
    expect(await c.unlock('old.md.enc', PW)).toBe('давнее');
    const info = fastCrypto.parseHeader((await h.storage.read('old.md.enc'))!)!;
    expect(info).toMatchObject({ version: 2, hint: 'кот' });
    expect(c.unlockedNote('old.md.enc')?.body).toBe('давнее');
    expect(await c.unlockVault(PW)).toBe('ok');
  });

  it('opens a note of another vault without taking over this vault’s salt and record', async () => {
    const foreign = await vaultWithNotes('чужой-пароль', { 'x.md': 'из другой папки' });
    const storage = await vaultWithNotes(PW, { 'own.md': 'своё' });
    await storage.write('x.md.enc', (await foreign.read('x.md.enc'))!);
    const before = storage.snapshot()[CRYPTO_RECORD_PATH];
    const h = await boot(storage);
    expect(await h.controller.unlock('x.md.enc', 'чужой-пароль')).toBe('из другой папки');
    expect(h.controller.isUnlocked('x.md.enc')).toBe(true);
    expect(h.controller.vaultUnlocked()).toBe(false);
    expect(storage.snapshot()[CRYPTO_RECORD_PATH]).toBe(before);
    expect(await h.controller.unlock('own.md.enc', PW)).toBe('своё');
    expect(h.controller.vaultUnlocked()).toBe(true);
    expect(storage.snapshot()[CRYPTO_RECORD_PATH]).not.toBe(undefined);
    expect(await h.controller.vaultLockState()).toBe('open');
  });

  it('answers nothing for a damaged container and counts no failure', async () => {
    const damaged = buildContainer({ version: 2, salt: new Uint8Array(4), nonce: new Uint8Array(12), keyId: new Uint8Array(16), ciphertext: new Uint8Array(16) });
    const h = await boot({ 'bad.md.enc': damaged, 'short.md.enc': new Uint8Array([0x50, 0x52]) });
    for (const path of ['bad.md.enc', 'short.md.enc', 'missing.md.enc']) {
      expect(await h.controller.unlock(path, PW)).toBeNull();
      expect(await h.controller.removeEncryption(path, PW)).toBeNull();
    }
    expect(await h.controller.verifyVaultPassword(PW)).toBe('unknown');
    expect(h.controller.getState().failedAttempts).toBe(0);
  });

  it('saves a note that is not open with the vault key, under its stored key id', async () => {
    const storage = await vaultWithNotes(PW, { 'a.md': 'один' });
    const h = await boot(storage);
    await h.controller.unlockVault(PW);
    const keyId = fastCrypto.parseHeader((await storage.read('a.md.enc'))!)!.keyId;
    await h.controller.save('a.md.enc', 'два');
    await settle(h.controller);
    expect(fastCrypto.parseHeader((await storage.read('a.md.enc'))!)!.keyId).toEqual(keyId);
    expect(await opensWith(h, 'a.md.enc', PW)).toBe('два');
  });
});

describe('sealing, unsealing and creating never land on another note', () => {
  it('encrypts beside a foreign twin, drops the plain text from the index and queues the log’s removal', async () => {
    const h = await boot({ 'a.md': '# A\n\nтайный текст', 'a.md.enc': 'не заметка этого хранилища' });
    const c = h.controller;
    await c.setVaultPassword(PW);
    const id = c.vault!.metaOf('a.md')!.id;
    await h.storage.write(versionsPathFor(id), utf8Encode('[]'));
    await h.storage.write(crdtLogPathFor(id), utf8Encode('log'));
    c.openNote('a.md');
    const path = await c.encryptNote('a.md', 'подсказка');
    await settle(c);
    expect(path).toBe('a 2.md.enc');
    expect(new TextDecoder().decode((await h.storage.read('a.md.enc'))!)).toBe('не заметка этого хранилища');
    expect(await h.storage.read('a.md')).toBeNull();
    expect(await opensWith(h, path!, PW)).toBe('# A\n\nтайный текст');
    expect(await c.hintFor(path!)).toBe('подсказка');
    expect(h.storage.snapshot()[STORE_INDEX_PATH]).not.toContain('тайный');
    expect(await h.storage.read(crdtLogPathFor(id))).toBeNull();
    expect(await h.storage.read(versionsPathFor(id))).toBeNull();
    expect(queueFile(h.storage)!.changes).toEqual(
      expect.arrayContaining([
        expect.objectContaining({ path: crdtLogPathFor(id), kind: 'delete' }),
        expect.objectContaining({ path: 'a.md', kind: 'delete' }),
        expect.objectContaining({ path: 'a 2.md.enc', kind: 'put' }),
      ]),
    );
    expect(c.getState().route).toEqual({ name: 'note', id: 'a 2.md.enc' });
    expect(c.unlockedNote(path!)?.body).toBe('# A\n\nтайный текст');
  });

  it('removes encryption beside a foreign twin, and a wrong password changes nothing', async () => {
    const storage = await vaultWithNotes(PW, { 'x.md': 'зашифрованная' });
    await storage.write('x.md', utf8Encode('другая заметка'));
    const h = await boot(storage);
    expect(await h.controller.removeEncryption('x.md.enc', 'нет')).toBeNull();
    expect(await storage.read('x.md.enc')).not.toBeNull();
    expect(await h.controller.removeEncryption('x.md.enc', PW)).toBe('x 2.md');
    expect(new TextDecoder().decode((await storage.read('x 2.md'))!)).toBe('зашифрованная');
    expect(new TextDecoder().decode((await storage.read('x.md'))!)).toBe('другая заметка');
    expect(await storage.read('x.md.enc')).toBeNull();
  });

  it.each([
    ['an empty folder', {}, 'Plan.md.enc'],
    ['a plain Plan', { 'Plan.md': 'другая' }, 'Plan 2.md.enc'],
    ['an encrypted Plan', { 'Plan.md.enc': 'другая' }, 'Plan 2.md.enc'],
  ])('creates a new encrypted note in %s', async (_name, files, expected) => {
    const h = await boot(files as Record<string, string>, { prefs: { 'security.encryptNewNotes': true } });
    await h.controller.setVaultPassword(PW);
    expect(await h.controller.createNote('', 'Plan')).toBe(expected);
    expect(await opensWith(h, expected, PW)).toBe('# Plan\n\n');
    expect(h.controller.getState().route).toEqual({ name: 'note', id: expected });
    expect(h.controller.isUnlocked(expected)).toBe(true);
  });

  it('refuses a hint the container cannot hold before anything is written', async () => {
    const h = await boot({ 'a.md': 'текст' });
    await h.controller.setVaultPassword(PW);
    await expect(h.controller.encryptNote('a.md', 'я'.repeat(40_000))).rejects.toThrow();
    expect(h.storage.paths().filter((p) => p.startsWith('a.'))).toEqual(['a.md']);
  });

  it('never seals an encrypted note a second time', async () => {
    const storage = await vaultWithNotes(PW, { 'a.md': 'однажды' });
    const h = await boot(storage);
    await h.controller.unlockVault(PW);
    const before = await storage.read('a.md.enc');
    expect(await h.controller.encryptNote('a.md.enc')).toBeNull();
    expect(await storage.read('a.md.enc')).toEqual(before);
    expect(storage.paths().filter((p) => !p.startsWith('.pernoka/'))).toEqual(['a.md.enc']);
  });

  it('without the vault key asks for the password instead of sealing', async () => {
    const h = await boot({ 'a.md': 'текст' });
    expect(await h.controller.encryptNote('a.md')).toBeNull();
    expect(h.controller.getState().syncError).toBe('Хранилище закрыто · Введите пароль');
  });
});
