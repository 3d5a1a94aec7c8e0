/** What the vault password and unlock operations answer. */

/**
 * A password check: "throttled" when the unlock guard refused to try (the time left is the
 * controller's `unlockDelayLeftMs`).
 */
export type PasswordCheck = 'ok' | 'wrong' | 'unknown' | 'throttled';

export type VaultLockState = 'open' | 'locked' | 'none';

export interface PasswordChangeResult {
  ok: boolean;
  /** Notes now sealed under the new password. */
  changed: number;
  /** Notes left under the old password (they did not open with it, or could not be moved yet). */
  failed: string[];
  /** Why nothing changed: "write" when a container could not be written (the vault is as it was). */
  reason?: 'wrong' | 'unknown' | 'throttled' | 'write';
  /** With "throttled": milliseconds until the next attempt is allowed. */
  retryInMs?: number;
}

export type BiometricUnlockResult = { kind: 'unlocked'; body: string } | { kind: 'cancelled' | 'legacy' | 'stale' };

export type BiometricsSwitchResult = 'on' | 'off' | 'failed' | 'wrong' | 'unknown' | 'throttled';

/**
 * A password attempt on one note: "damaged" when its file is no readable container, or when the
 * password is the vault's (its check opens) and the note still does not open; neither counts as a
 * failure with the unlock guard.
 */
export type NoteUnlockAnswer = { kind: 'unlocked'; text: string } | { kind: 'wrong' | 'throttled' | 'damaged' };

/** Removing a note's encryption: "failed" when writing the plain file or removing the container failed. */
export type RemovalAnswer =
  | { kind: 'removed'; path: string }
  | { kind: 'wrong' | 'throttled' | 'damaged' }
  | { kind: 'failed'; error: string };
