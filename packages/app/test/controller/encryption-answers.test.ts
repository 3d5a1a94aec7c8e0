import { describe, expect, it } from 'vitest';
import { encryptedForEachTest, vaultWithNotes } from './encryption-harness';

const PW = 'верный-пароль';

const boot = encryptedForEachTest();

/** The vault with a good note and one whose sealed text lost a byte (its header intact). */
async function vaultWithDamagedNote() {
  const storage = await vaultWithNotes(PW, { 'a.md': 'целая', 'b.md': 'испорченная' });
  const bytes = (await storage.read('b.md.enc'))!.slice();
  bytes[bytes.length - 20] ^= 0xff;
  await storage.write('b.md.enc', bytes);
  await storage.write('junk.md.enc', new TextEncoder().encode('не контейнер вовсе'));
  return storage;
}

describe('a password attempt on a note tells its outcomes apart', () => {
  it.each([
    ['the right password', 'a.md.enc', PW, { kind: 'unlocked', text: 'целая' }, 0],
    ['a wrong password', 'a.md.enc', 'не тот', { kind: 'wrong' }, 1],
    ['the vault password on a damaged container', 'b.md.enc', PW, { kind: 'damaged' }, 0],
    ['a wrong password on a damaged container', 'b.md.enc', 'не тот', { kind: 'wrong' }, 1],
    ['a file that is no container', 'junk.md.enc', PW, { kind: 'damaged' }, 0],
    ['a missing file', 'gone.md.enc', PW, { kind: 'damaged' }, 0],
    ['no password', 'a.md.enc', '', { kind: 'wrong' }, 0],
  ])('%s', async (_name, path, password, answer, failures) => {
    const h = await boot(await vaultWithDamagedNote());
    expect(await h.controller.tryUnlock(path, password)).toEqual(answer);
    expect(h.controller.getState().failedAttempts).toBe(failures);
    // The removal's attempt reads the same way, and a refused one leaves the container.
    h.controller.lockAll();
    const removal = await h.controller.tryRemoveEncryption(path, password);
    expect(removal).toEqual(answer.kind === 'unlocked' ? { kind: 'removed', path: 'a.md' } : answer);
    expect(h.controller.getState().failedAttempts).toBe(failures * 2);
    if (removal.kind !== 'removed' && path !== 'gone.md.enc') expect(await h.storage.stat(path)).not.toBeNull();
  });

  it('answers "throttled" while the delay runs, even for the right password, and the old operations still answer null', async () => {
    const h = await boot(await vaultWithDamagedNote());
    for (let n = 0; n < 5; n++) await h.controller.tryUnlock('a.md.enc', `wrong-${n}`);
    expect(await h.controller.tryUnlock('a.md.enc', PW)).toEqual({ kind: 'throttled' });
    expect(await h.controller.tryRemoveEncryption('a.md.enc', PW)).toEqual({ kind: 'throttled' });
    expect(await h.controller.unlock('a.md.enc', PW)).toBeNull();
    h.clock.advance(30_000);
    expect(await h.controller.unlock('a.md.enc', PW)).toBe('целая');
  });
});

describe('removing encryption', () => {
  it('answers the write failure, keeps the container and still opens with the password', async () => {
    const h = await boot(await vaultWithNotes(PW, { 'a.md': 'секрет' }));
    const { write, rename } = h.storage;
    const full = () => Promise.reject(new Error('ENOSPC: no space left on device'));
    // Every way of putting the plain file in place fails, directly or through the service folder.
    h.storage.write = (path, data) => (path === 'a.md' ? full() : write.call(h.storage, path, data));
    h.storage.rename = (from, to) => (to === 'a.md' ? full() : rename.call(h.storage, from, to));
    const answer = await h.controller.tryRemoveEncryption('a.md.enc', PW);
    expect(answer).toEqual({ kind: 'failed', error: h.controller.errorTexts.errors.noSpace });
    await expect(h.controller.removeEncryption('a.md.enc', PW)).rejects.toThrow(h.controller.errorTexts.errors.noSpace);
    h.storage.write = write;
    h.storage.rename = rename;
    expect(await h.storage.stat('a.md.enc')).not.toBeNull();
    expect(await h.controller.unlock('a.md.enc', PW)).toBe('секрет');
  });
});
