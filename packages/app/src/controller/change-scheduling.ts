/**
 * Queuing changes for sync, and the sync indicator's own state. Every change is queued whether or
 * not a backend is attached, so the vault's change queue file is rewritten on each; running a sync
 * is the sync link's, when one is attached.
 */
import type { ChangeKind } from '../sync';
import { ERROR_CODE_LIMIT } from './constants';
import type { AppController } from './controller';

function queue(c: AppController, path: string, kind: ChangeKind): void {
  const changes = c.changes;
  if (changes === null) return;
  const written = changes.enqueue(path, kind);
  // The queue's file write is the queue's own affair: the controller only counts it as a write in
  // flight and updates the pending count once it is done.
  void c.writes
    .track(() => written)
    .catch(() => undefined)
    .then(() => patchPending(c));
  c.seams.sync?.changeQueued();
}

export function scheduleSync(c: AppController, path: string): void {
  queue(c, path, 'put');
}

export function scheduleDelete(c: AppController, path: string): void {
  queue(c, path, 'delete');
}

export function scheduleMove(c: AppController, from: string, to: string): void {
  if (from === to) return;
  scheduleDelete(c, from);
  scheduleSync(c, to);
}

export function pendingCount(c: AppController): number {
  return c.changes?.size ?? 0;
}

export function patchPending(c: AppController): void {
  const pending = pendingCount(c);
  const sync = c.getState().sync;
  if (sync.pending !== pending) c.patch({ sync: { ...sync, pending } });
}

export function reportError(c: AppController, text: string): void {
  c.patch({ syncError: text, sync: { ...c.getState().sync, state: 'error', error: text } });
}

export function clearError(c: AppController): void {
  c.patch({ syncError: null, sync: { ...c.getState().sync, state: 'synced' } });
}

/** Going offline shows "offline" and clears the error; coming online keeps both and lets sync run. */
export function setOnline(c: AppController, on: boolean): void {
  if (on) {
    c.patch({ online: true });
    c.seams.sync?.cameOnline();
  } else {
    c.patch({ online: false, syncError: null, sync: { ...c.getState().sync, state: 'offline' } });
  }
}

export async function resumeSync(c: AppController): Promise<void> {
  await c.seams.sync?.resumeSync();
}

export function rememberErrorCode(c: AppController, code: string): void {
  c.errorCodes = [...c.errorCodes.filter((known) => known !== code), code].slice(-ERROR_CODE_LIMIT);
}
