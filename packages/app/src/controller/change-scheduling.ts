/**
 * Queuing changes for sync, and the sync indicator's own state. Every change is queued whether or
 * not a backend is attached, so the vault's change queue file is rewritten on each; running a sync
 * is the sync link's, when one is attached.
 */
import type { ChangeKind } from '../sync';
import { withErrorCode } from '../feedback/report';
import type { AppController } from './controller';

/** `patch`: the pending count is put into the state once the file is written (a save's refresh carries it instead). */
function queue(c: AppController, path: string, kind: ChangeKind, patch = true, to?: string): void {
  const changes = c.changes;
  if (changes === null) return;
  const written = changes.enqueue(path, kind, to);
  // The queue's file write is the queue's own affair: the controller only counts it as a write in
  // flight and updates the pending count once it is done.
  const tracked = c.writes.track(() => written).catch(() => undefined);
  if (patch) void tracked.then(() => patchPending(c));
  c.seams.sync?.changeQueued();
}

export function scheduleSync(c: AppController, path: string): void {
  queue(c, path, 'put');
}

/**
 * Queues the put of a note ahead of its write, so the queue's file and the note's are written at once;
 * answers what takes it out again when the write fails before the text is on disk (the queue then
 * holds what it held before, unless another change of the path came meanwhile).
 */
export function queueAhead(c: AppController, path: string): () => void {
  const changes = c.changes;
  if (changes === null) return () => undefined;
  const before = changes.get(path);
  // The count of pending changes reaches the state with the note: the write's change of the notes
  // refreshes the lists, pending count included, and one state change draws the list once.
  queue(c, path, 'put', false);
  const ours = changes.get(path);
  return () => {
    // A put that was queued already stays; only its time moved.
    if (c.changes !== changes || before?.kind === 'put') return;
    const now = changes.get(path);
    if (now === undefined || ours === undefined || now.kind !== ours.kind || now.at !== ours.at) return;
    const restored = before === undefined ? changes.done(path) : changes.enqueue(path, before.kind, before.to);
    void c.writes
      .track(() => restored)
      .catch(() => undefined)
      .then(() => patchPending(c));
  };
}

export function scheduleDelete(c: AppController, path: string): void {
  queue(c, path, 'delete');
}

/** The deletion names the new path: an edit made elsewhere meanwhile is kept as a copy beside it. */
export function scheduleMove(c: AppController, from: string, to: string): void {
  if (from === to) return;
  queue(c, from, 'delete', true, to);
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
    c.seams.feedback?.cameOnline();
  } else {
    c.patch({ online: false, syncError: null, sync: { ...c.getState().sync, state: 'offline' } });
  }
}

export async function resumeSync(c: AppController): Promise<void> {
  await c.seams.sync?.resumeSync();
}

/** A code that does not match the error-code pattern is not remembered. */
export function rememberErrorCode(c: AppController, code: string): void {
  c.errorCodes = withErrorCode(c.errorCodes, code);
}
