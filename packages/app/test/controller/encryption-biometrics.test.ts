import { describe, expect, it } from 'vitest';
import type { HelloBridge } from '../../src/host/hello';
import { bootEncrypted, encryptedForEachTest, legacyContainer, vaultWithNotes } from './encryption-harness';

const PW = 'верный-пароль';

/** A stand-in for the host's Windows Hello: one secret per key id; `declines` refuses the prompt. */
function helloStandIn() {
  const secrets = new Map<string, Uint8Array>();
  const hello = {
    declines: false,
    secrets,
    isAvailable: async () => true,
    enroll: async (keyId: string, secret: Uint8Array) => void secrets.set(keyId, secret.slice()),
    unlock: async (keyId: string) => (hello.declines ? null : (secrets.get(keyId)?.slice() ?? null)),
    remove: async (keyId: string) => void secrets.delete(keyId),
  };
  return hello;
}

const boot = encryptedForEachTest();
async function withHello(storage: Parameters<typeof bootEncrypted>[0], prefs: Record<string, unknown> = {}) {
  const h = await boot(storage, { prefs });
  const hello = helloStandIn();
  (h.host.platform as { biometrics: HelloBridge | null }).biometrics = hello as unknown as HelloBridge;
  return { h, hello };
}

describe('Windows Hello unlock', () => {
  it('is off and cannot be turned on without Windows Hello, whatever the preference says', async () => {
    const h = await boot(await vaultWithNotes(PW, { 'a.md': 'x' }), { prefs: { 'security.biometrics': true } });
    expect(await h.controller.biometricsEnabled()).toBe(false);
    expect(await h.controller.setBiometricsEnabled(true, PW)).toBe('failed');
    expect(await h.controller.unlockWithBiometrics('a.md.enc')).toEqual({ kind: 'cancelled' });
  });

  it('turns on only with the right password, then opens notes with the kept material', async () => {
    const { h, hello } = await withHello(await vaultWithNotes(PW, { 'a.md': 'секрет' }));
    expect(await h.controller.setBiometricsEnabled(true, 'не тот')).toBe('wrong');
    expect(hello.secrets.size).toBe(0);
    expect(await h.controller.setBiometricsEnabled(true, PW)).toBe('on');
    expect(await h.controller.biometricsEnabled()).toBe(true);
    hello.declines = true;
    expect(await h.controller.unlockWithBiometrics('a.md.enc')).toEqual({ kind: 'cancelled' });
    hello.declines = false;
    expect(await h.controller.unlockWithBiometrics('a.md.enc')).toEqual({ kind: 'unlocked', body: 'секрет' });
    expect(h.controller.vaultUnlocked()).toBe(true);
  });

  it('answers "legacy" for a version-1 note and keeps the enrolment', async () => {
    const storage = await vaultWithNotes(PW, { 'a.md': 'x' });
    await storage.write('old.md.enc', await legacyContainer(PW, 'давнее'));
    const { h, hello } = await withHello(storage);
    await h.controller.setBiometricsEnabled(true, PW);
    expect(await h.controller.unlockWithBiometrics('old.md.enc')).toEqual({ kind: 'legacy' });
    expect(hello.secrets.has('vault')).toBe(true);
  });

  it('after the password changed elsewhere answers "stale" once and turns itself off', async () => {
    const storage = await vaultWithNotes(PW, { 'a.md': 'x' });
    const { h, hello } = await withHello(storage);
    await h.controller.setBiometricsEnabled(true, PW);
    const elsewhere = await boot(storage);
    expect((await elsewhere.controller.changeVaultPassword(PW, 'новый-пароль')).ok).toBe(true);
    expect(await h.controller.unlockWithBiometrics('a.md.enc')).toEqual({ kind: 'stale' });
    expect(hello.secrets.size).toBe(0);
    expect(await h.controller.biometricsEnabled()).toBe(false);
  });

  it('re-enrols the new material when the password changes here', async () => {
    const { h, hello } = await withHello(await vaultWithNotes(PW, { 'a.md': 'секрет' }));
    await h.controller.setBiometricsEnabled(true, PW);
    const before = hello.secrets.get('vault');
    expect((await h.controller.changeVaultPassword(PW, 'новый-пароль')).ok).toBe(true);
    expect(hello.secrets.get('vault')).not.toEqual(before);
    h.controller.lockAll();
    expect(await h.controller.unlockWithBiometrics('a.md.enc')).toEqual({ kind: 'unlocked', body: 'секрет' });
  });

  it('checks the password through the unlock guard', async () => {
    const { h } = await withHello(await vaultWithNotes(PW, { 'a.md': 'x' }));
    for (let n = 0; n < 5; n++) await h.controller.setBiometricsEnabled(true, `нет-${n}`);
    expect(await h.controller.setBiometricsEnabled(true, PW)).toBe('throttled');
  });
});
