/**
 * The merge step of a sync run: both sides changed a path. Equal bytes are remembered; encrypted
 * notes, attachments and notes never synchronised here keep both versions; CRDT logs are merged as
 * updates; plain notes are merged through the note's CRDT log when the target holds one, else line
 * by line against the last synchronised text. Every write back names the version it replaces.
 */
import {
  bytesEqual,
  crdtLogPathFor,
  fnv1a32,
  isEncryptedNotePath,
  isNotePath,
  legacyCrdtLogPathFor,
  utf8Decode,
  utf8Encode,
} from '../vault';
import { keepBothAttachments } from './attachment-clash';
import { NEW_FILE, isPreconditionFailed, type RemoteFile } from './backend';
import { conflictPathFor } from './conflict-copies';
import type { RunContext, SyncEngine } from './engine';
import { isInCrdtFolder } from './local-set';
import { mergeThreeWay } from './merge';
import { NoteDoc } from './note-doc';

/** Reads of the target and merges again after a concurrent write, before the path fails for this run. */
export const MERGE_ATTEMPTS = 4;

/**
 * Both sides changed the path (or a write met another version there). The target's version is read
 * (or taken from `fetched`), resolved against the local one and written back under its etag; when
 * another writer got in between, the target is read and merged again, never written blindly.
 */
export async function mergeStep(
  engine: SyncEngine,
  path: string,
  mine: Uint8Array,
  run: RunContext,
  fetched?: RemoteFile | null,
): Promise<void> {
  let local = mine;
  let base: string | undefined;
  for (let attempt = 1; ; attempt++) {
    const theirs = attempt === 1 && fetched !== undefined ? fetched : await engine.backend.get(path);
    try {
      await resolve(engine, path, local, theirs, run, base);
      return;
    } catch (error) {
      if (!isPreconditionFailed(error) || attempt >= MERGE_ATTEMPTS) throw error;
    }
    const now = await engine.storage.read(path);
    if (now === null) return;
    local = now;
    // The local text holds the target's version just merged: the next write there came after it.
    if (theirs !== null) base = utf8Decode(theirs.data);
  }
}

async function resolve(
  engine: SyncEngine,
  path: string,
  mine: Uint8Array,
  theirs: RemoteFile | null,
  run: RunContext,
  base?: string,
): Promise<void> {
  if (theirs === null) {
    const { etag, uncertain } = await engine.put(path, mine, NEW_FILE);
    engine.remember(path, mine, etag, uncertain);
    engine.drop(run, path);
    run.result.pushed++;
    return;
  }
  if (bytesEqual(mine, theirs.data)) {
    engine.remember(path, mine, theirs.etag, theirs.uncertain);
    engine.drop(run, path);
    return;
  }
  const notes = engine.texts.notes;
  const entry = engine.state.entries[path];
  if (isInCrdtFolder(path)) {
    await mergeLogs(engine, path, mine, theirs, run);
    return;
  }
  if (!isNotePath(path)) {
    // Attachments are never merged as text. Added on both sides under one name, both files stay,
    // each linked where it was; changed on both sides, the target's goes to a copy beside it.
    if (entry === undefined) await keepBothAttachments(engine, path, mine, theirs, run);
    else await keepBoth(engine, path, mine, theirs, notes.conflictSuffix(engine.deviceName), run);
    return;
  }
  if (isEncryptedNotePath(path)) {
    await keepBoth(engine, path, mine, theirs, notes.conflictSuffix(engine.deviceName), run);
    return;
  }
  if (entry === undefined) {
    await keepBoth(engine, path, mine, theirs, notes.conflictPlaceSuffix(engine.backend.title), run);
    return;
  }
  await mergeNote(engine, path, mine, theirs, base ?? entry.base ?? '', run);
}

/** The target's bytes to a conflict copy beside the path (once per version and run); the local bytes to the target. */
async function keepBoth(
  engine: SyncEngine,
  path: string,
  mine: Uint8Array,
  theirs: RemoteFile,
  suffix: string,
  run: RunContext,
): Promise<void> {
  const hash = fnv1a32(theirs.data);
  const copied = run.copied.get(path) ?? new Set<number>();
  let copy: string | null = null;
  if (!copied.has(hash)) {
    copy = await conflictPathFor(path, suffix, async (candidate) => {
      if (run.local.has(candidate) || run.listed.has(candidate)) return true;
      return (await engine.storage.stat(candidate)) !== null;
    });
    await engine.writeLocal(copy, theirs.data, null);
    copied.add(hash);
    run.copied.set(path, copied);
  }
  const { etag, uncertain } = await engine.put(path, mine, theirs.etag);
  engine.remember(path, mine, etag, uncertain);
  engine.drop(run, path);
  run.result.pushed++;
  if (copy === null) return;
  await engine.refresh(copy);
  run.result.conflicts++;
  engine.message(run, engine.texts.errors.conflictEncrypted);
}

/** Both logs as one update, written here and pushed over the target's. */
async function mergeLogs(engine: SyncEngine, path: string, mine: Uint8Array, theirs: RemoteFile, run: RunContext): Promise<void> {
  const merged = await engine.inTurn(path, async () => {
    await engine.crdt.appendAt(path, theirs.data);
    return (await engine.storage.read(path)) ?? mine;
  });
  const { etag, uncertain } = await engine.put(path, merged, theirs.etag);
  engine.remember(path, merged, etag, uncertain);
  engine.drop(run, path);
  run.result.merged++;
}

async function mergeNote(
  engine: SyncEngine,
  path: string,
  mineBytes: Uint8Array,
  theirsFile: RemoteFile,
  base: string,
  run: RunContext,
): Promise<void> {
  const mine = utf8Decode(mineBytes);
  const theirs = utf8Decode(theirsFile.data);
  const noteId = engine.noteIdOf(path);
  const log = await remoteLog(engine, noteId, run);
  // The logs are merged only when this device holds a log of the note too: a document started
  // afresh from the local text shares no history with the target's log, and merging the two would
  // write the whole text twice. Without a log of its own the device merges by lines.
  // This device starts no log of its own when it first synchronises a note: on a vault of 10,000
  // notes the logs weigh as much as the texts (59 MB beside 59 MB), double the requests of a first
  // upload, add one write per pushed note to every run, and half again to every listing.
  const ownLog = log === null || log.length === 0 ? null : await engine.crdt.load(noteId);
  let merged: string;
  if (log !== null && ownLog !== null && ownLog.length > 0) {
    const remote = NoteDoc.fromUpdate(log, `${engine.deviceName}/remote`);
    remote.setText(theirs);
    const own = await engine.crdt.loadDoc(noteId, mine);
    try {
      own.applyUpdate(remote.encodeState());
      merged = own.toMarkdown();
      await engine.inTurn(engine.crdt.pathFor(noteId), () => engine.crdt.save(noteId, own));
    } finally {
      own.destroy();
      remote.destroy();
    }
    if (!keepsAddedLines(base, mine, theirs, merged)) {
      // The logs merged characters of one line from both sides (or a log lagged behind its note):
      // the merged text stands, and the target's text it came from goes into the history too.
      await engine.versions.push(noteId, theirs, 'remote', false);
    }
  } else {
    const result = mergeThreeWay(base, mine, theirs);
    if (!result.ok) {
      await engine.versions.push(noteId, theirs, 'remote', false);
      run.result.conflicts++;
    }
    merged = result.text;
  }
  const bytes = utf8Encode(merged);
  if (merged !== mine) await engine.keepLocalText(path, mineBytes);
  await engine.writeLocal(path, bytes, mineBytes);
  await engine.versions.push(noteId, merged, engine.deviceName, true);
  const { etag, uncertain } = await engine.put(path, bytes, theirsFile.etag);
  engine.remember(path, bytes, etag, uncertain);
  engine.drop(run, path);
  await engine.refresh(path);
  run.result.merged++;
  engine.message(run, engine.texts.errors.conflictMerged);
}

/** The target's CRDT log of the note, under its file name or the older one. */
async function remoteLog(engine: SyncEngine, noteId: string, run: RunContext): Promise<Uint8Array | null> {
  const got = await engine.backend.get(crdtLogPathFor(noteId));
  if (got !== null) return got.data;
  const legacy = legacyCrdtLogPathFor(noteId);
  if (legacy === null || !run.listed.has(legacy)) return null;
  return (await engine.backend.get(legacy))?.data ?? null;
}

/** Whether every line either side added to the base is a whole line of the merged text. */
function keepsAddedLines(base: string, mine: string, theirs: string, merged: string): boolean {
  const before = new Set(base.split('\n'));
  const after = new Set(merged.split('\n'));
  for (const line of [...mine.split('\n'), ...theirs.split('\n')]) {
    if (!before.has(line) && !after.has(line)) return false;
  }
  return true;
}
