/**
 * This installation's device name: the CRDT client identity of its note documents, the source of its
 * merged versions and the name in its conflict copies. It is made once, readable and unique per
 * installation (the system's name and a short random suffix), and kept in the preferences. It has
 * nothing to do with the account's device id, which must never reach a third-party server.
 */
import { randomBytes } from '../vault';

export const DEVICE_NAME_KEY = 'sync.deviceName';

const SYSTEM_LABELS: Record<string, string> = { linux: 'Linux', windows: 'Windows', macos: 'Mac' };
const SUFFIX_ALPHABET = '0123456789abcdefghijklmnopqrstuvwxyz';
const MAX_NAME_LENGTH = 64;

/** A fresh name: "Linux 7k2q" and the like. */
export function makeDeviceName(os: string): string {
  let suffix = '';
  for (const byte of randomBytes(5)) suffix += SUFFIX_ALPHABET[byte % SUFFIX_ALPHABET.length];
  return `${SYSTEM_LABELS[os] ?? 'ПК'} ${suffix}`;
}

/** A stored name is used when it is a usable one: not the shared default "local", no control characters. */
function usable(value: unknown): value is string {
  if (typeof value !== 'string') return false;
  const name = value.trim();
  return name !== '' && name !== 'local' && name.length <= MAX_NAME_LENGTH && !/[\u0000-\u001f\u007f/\\:]/.test(name);
}

/** The stored name, or a new one made and stored now. A failed store still answers the new name. */
export async function ensureDeviceName(
  prefs: { get(key: string, fallback?: unknown): Promise<unknown>; set(key: string, value: unknown): Promise<void> },
  os: string,
): Promise<string> {
  const stored = await prefs.get(DEVICE_NAME_KEY, null).catch(() => null);
  if (usable(stored)) return stored.trim();
  const name = makeDeviceName(os);
  await prefs.set(DEVICE_NAME_KEY, name).catch(() => undefined);
  return name;
}
