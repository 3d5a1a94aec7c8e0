/**
 * The merge step of a sync run: both sides changed a path. Equal bytes are remembered; encrypted
 * notes, attachments and notes never synchronised here keep both versions (the target's goes to a
 * conflict copy); CRDT logs are merged as updates; plain notes are merged through the note's CRDT log
 * when the target holds one, else line by line against the last synchronised text.
 */
import {
  bytesEqual,
  crdtLogPathFor,
  isEncryptedNotePath,
  isNotePath,
  legacyCrdtLogPathFor,
  noteStemOf,
  utf8Decode,
  utf8Encode,
} from '../vault';
import { isPreconditionFailed } from './backend';
import { conflictPathFor } from './conflict-copies';
import type { RunContext, SyncEngine } from './engine';
import { isInCrdtFolder } from './local-set';
import { mergeThreeWay } from './merge';
import { NoteDoc } from './note-doc';

export async function mergeStep(engine: SyncEngine, path: string, mine: Uint8Array, run: RunContext): Promise<void> {
  const theirs = await engine.backend.get(path);
  if (theirs === null) {
    await engine.pushFresh(path, mine, run);
    return;
  }
  if (bytesEqual(mine, theirs.data)) {
    engine.remember(path, mine, theirs.etag);
    engine.drop(run, path);
    return;
  }
  const notes = engine.texts.notes;
  const entry = engine.state.entries[path];
  if (isInCrdtFolder(path)) {
    await mergeLogs(engine, path, mine, theirs.data, run);
    return;
  }
  if (isEncryptedNotePath(path) || !isNotePath(path)) {
    // Attachments are never merged as text; they keep both versions under their own extension.
    const suffix = isNotePath(path) || entry !== undefined ? notes.conflictSuffix(engine.deviceName) : notes.conflictPlaceSuffix(engine.backend.title);
    await keepBoth(engine, path, mine, theirs.data, suffix, run);
    return;
  }
  if (entry === undefined) {
    await keepBoth(engine, path, mine, theirs.data, notes.conflictPlaceSuffix(engine.backend.title), run);
    return;
  }
  await mergeNote(engine, path, mine, theirs.data, theirs.etag, entry.base ?? '', run);
}

/** The target's bytes to a conflict copy beside the path; the local bytes to the target. */
async function keepBoth(
  engine: SyncEngine,
  path: string,
  mine: Uint8Array,
  theirs: Uint8Array,
  suffix: string,
  run: RunContext,
): Promise<void> {
  const copy = await conflictPathFor(path, suffix, async (candidate) => {
    if (run.local.has(candidate) || run.listed.has(candidate)) return true;
    return (await engine.storage.stat(candidate)) !== null;
  });
  await engine.writeLocal(copy, theirs, null);
  await engine.pushFresh(path, mine, run);
  await engine.refresh(copy);
  run.result.conflicts++;
  engine.message(run, engine.texts.errors.conflictEncrypted);
}

/** Both logs as one update, written here and pushed. */
async function mergeLogs(engine: SyncEngine, path: string, mine: Uint8Array, theirs: Uint8Array, run: RunContext): Promise<void> {
  const merged = await engine.inTurn(path, async () => {
    await engine.crdt.appendAt(path, theirs);
    return (await engine.storage.read(path)) ?? mine;
  });
  const { etag } = await engine.backend.put(path, merged);
  engine.remember(path, merged, etag);
  engine.drop(run, path);
  run.result.merged++;
}

async function mergeNote(
  engine: SyncEngine,
  path: string,
  mineBytes: Uint8Array,
  theirsBytes: Uint8Array,
  theirsEtag: string,
  base: string,
  run: RunContext,
): Promise<void> {
  const mine = utf8Decode(mineBytes);
  const theirs = utf8Decode(theirsBytes);
  const noteId = engine.vault.metaOf(path)?.id ?? noteStemOf(path);
  const log = await remoteLog(engine, noteId, run);
  // The logs are merged only when this device holds a log of the note too: a document started
  // afresh from the local text shares no history with the target's log, and merging the two would
  // write the whole text twice. Without a log of its own the device merges by lines.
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
      // the merged text stands, and both texts it came from go into the history.
      await engine.versions.push(noteId, theirs, 'remote', false);
      await engine.versions.push(noteId, mine, engine.deviceName, false);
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
  await engine.writeLocal(path, bytes, mineBytes);
  await engine.versions.push(noteId, merged, engine.deviceName, true);
  let etag: string;
  try {
    ({ etag } = await engine.backend.put(path, bytes, theirsEtag));
  } catch (error) {
    if (!isPreconditionFailed(error)) throw error;
    ({ etag } = await engine.backend.put(path, bytes));
  }
  engine.remember(path, bytes, etag);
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
