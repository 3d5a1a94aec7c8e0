/**
 * Opening the vault with Windows Hello: the vault's master material is kept by the host under the
 * key id "vault" and given back after the user confirms.
 */
import {
  LEGACY_CONTAINER_VERSION,
  openContainer,
  type BiometricUnlockResult,
  type BiometricsSwitchResult,
} from '../crypto';
import { prefKeys } from '../state';
import { normalizeVaultPath } from '../vault';
import type { EncryptionSlice } from './encryption';

const KEY_ID = 'vault';

export async function enrollBiometrics(s: EncryptionSlice, material: Uint8Array): Promise<boolean> {
  const bridge = s.ctx.host.platform.biometrics;
  if (bridge === null) return false;
  try {
    await bridge.enroll(KEY_ID, material);
    return true;
  } catch {
    return false;
  }
}

export async function biometricsEnabled(s: EncryptionSlice): Promise<boolean> {
  if (s.ctx.host.platform.biometrics === null) return false;
  try {
    return (await s.ctx.host.prefs.get(prefKeys.biometrics, false)) === true;
  } catch {
    return false;
  }
}

async function switchOff(s: EncryptionSlice): Promise<void> {
  await s.ctx.host.platform.biometrics?.remove(KEY_ID).catch(() => undefined);
  await s.ctx.host.prefs.set(prefKeys.biometrics, false);
}

export async function setBiometricsEnabled(s: EncryptionSlice, on: boolean, pw: string | null): Promise<BiometricsSwitchResult> {
  if (s.ctx.host.platform.biometrics === null) return 'failed';
  if (!on) {
    await switchOff(s);
    return 'off';
  }
  const salt = await s.vaultSalt();
  if (salt === null || pw === null || pw === '') return 'wrong';
  const check = await s.verifyVaultPassword(pw);
  if (check !== 'ok') return check;
  const material = await s.crypto.deriveMasterMaterial(pw, salt);
  try {
    if (!(await enrollBiometrics(s, material))) return 'failed';
  } finally {
    material.fill(0);
  }
  await s.ctx.host.prefs.set(prefKeys.biometrics, true);
  return 'on';
}

export async function unlockWithBiometrics(s: EncryptionSlice, path: string): Promise<BiometricUnlockResult> {
  const bridge = s.ctx.host.platform.biometrics;
  const store = s.ctx.store();
  if (bridge === null || store === null) return { kind: 'cancelled' };
  let material: Uint8Array | null;
  try {
    material = await bridge.unlock(KEY_ID);
  } catch {
    return { kind: 'cancelled' };
  }
  if (material === null) return { kind: 'cancelled' };
  const salt = await s.vaultSalt();
  if (salt === null) {
    material.fill(0);
    return { kind: 'cancelled' };
  }
  let master;
  try {
    master = await s.crypto.importMaster(material, salt);
  } finally {
    material.fill(0);
  }
  const normal = normalizeVaultPath(path);
  let bytes: Uint8Array | null = null;
  try {
    bytes = await store.storage.read(normal);
  } catch {
    bytes = null;
  }
  if (bytes !== null && s.crypto.parseHeader(bytes)?.version === LEGACY_CONTAINER_VERSION) return { kind: 'legacy' };
  const text = bytes === null ? null : await openContainer(s.crypto, bytes, master, null).catch(() => null);
  if (text === null) {
    await switchOff(s);
    return { kind: 'stale' };
  }
  s.master = master;
  await s.rememberVault(master);
  await s.adoptUnlocked(normal, text, master);
  return { kind: 'unlocked', body: text };
}
