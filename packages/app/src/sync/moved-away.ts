/**
 * A note moved here (renamed, moved to another folder, encrypted or decrypted) while another device
 * changed it under its old name. The change is kept, but not under the old name, where it would
 * look like a second note: it becomes a conflict copy beside the note's new place, in its own kind
 * of file (the plain text of a note encrypted here stays a plain ".md" copy, so the user sees that a
 * readable copy exists), and the old name leaves the target.
 */
import { baseNameOf, bytesEqual, parentPathOf } from '../vault';
import type { RemoteFile } from './backend';
import { conflictPathFor, copyParts } from './conflict-copies';
import type { RunContext, SyncEngine } from './engine';

/** Most moves of one note, queued one after another, followed to its current place. */
const MOVE_STEPS = 8;

/** Where the note is now: the new path, followed through later moves queued for it. */
function currentPlace(run: RunContext, to: string): string {
  let place = to;
  for (let step = 0; step < MOVE_STEPS; step++) {
    const next = run.moves.get(place);
    if (next === undefined) break;
    place = next;
  }
  return place;
}

/** The copy's name: beside the note's place, its stem, and the extension of the kept version. */
function copyBase(place: string, kept: string): string {
  const { stem } = copyParts(place);
  const { extension } = copyParts(kept);
  const folder = parentPathOf(place);
  return folder === '' ? `${stem}${extension}` : `${folder}/${stem}${extension}`;
}

export async function keepMovedAway(engine: SyncEngine, path: string, to: string, theirs: RemoteFile, run: RunContext): Promise<void> {
  const place = currentPlace(run, to);
  const copy = await conflictPathFor(copyBase(place, baseNameOf(path)), engine.texts.notes.conflictSuffix(engine.deviceName), async (candidate) => {
    if (run.local.has(candidate) || run.listed.has(candidate)) return true;
    return (await engine.storage.stat(candidate)) !== null;
  });
  await engine.writeLocal(copy, theirs.data, null);
  // This device has that version now (in the copy): should the removal below not get through, the
  // next run removes the old name as a version it had, and makes no second copy (the first may
  // already be trashed on purpose).
  engine.remember(path, theirs.data, theirs.etag !== '' ? theirs.etag : (run.listed.get(path)?.etag ?? ''), theirs.uncertain);
  await engine.refresh(copy);
  run.result.conflicts++;
  engine.message(run, engine.texts.errors.conflictEncrypted);
  // The old name leaves the target while it still holds the version kept; one written since stays,
  // and the next run brings it here.
  const now = await engine.backend.get(path);
  if (now !== null && bytesEqual(now.data, theirs.data)) await engine.removeFromTarget(path);
  engine.forget(path);
  engine.drop(run, path);
}
