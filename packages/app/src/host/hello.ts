/** The bridge to the host's protected secrets confirmed by the user (Windows Hello on Windows). */
import { invoke } from './bridge';
import { bytesOrNull } from './answers';

/**
 * How the host confirms the user before it gives a secret back: "biometric" (a fingerprint, a face or
 * a PIN) or "keyring" (the desktop keyring holds the key and the host asks in its own dialog).
 */
export type HelloConfirmation = 'biometric' | 'keyring';

export class HelloBridge {
  constructor(readonly confirmation: HelloConfirmation = 'biometric') {}

  /** Whether the host can protect secrets this way; never fails. */
  async isAvailable(): Promise<boolean> {
    try {
      return (await invoke<boolean>('hello_available')) === true;
    } catch {
      return false;
    }
  }

  async enroll(keyId: string, secret: Uint8Array): Promise<void> {
    await invoke('hello_enroll', { keyId, secret: Array.from(secret) });
  }

  /** The secret, or null when nothing can be unlocked (no key, not confirmed, not decryptable). */
  async unlock(keyId: string): Promise<Uint8Array | null> {
    return bytesOrNull('hello_unlock', await invoke<unknown>('hello_unlock', { keyId }));
  }

  async remove(keyId: string): Promise<void> {
    await invoke('hello_remove', { keyId });
  }
}

/** The bridge when the host offers it, else null. */
export async function probeHello(confirmation: HelloConfirmation = 'biometric'): Promise<HelloBridge | null> {
  const hello = new HelloBridge(confirmation);
  return (await hello.isAvailable()) ? hello : null;
}
