/**
 * The rename journal: a rename that moves a note and rewrites other notes
 * saves their old texts first, so that a failure or a crash halfway is rolled
 * back, at once or at the next open.
 */
import {
  RENAME_JOURNAL_PATH,
  normalizeVaultPath,
  readJson,
  readText,
  renameWorkFolderFor,
  writeJson,
  writeText,
  type VaultStorage,
} from '../vault';
import { occupiedExactly } from './disk';
import type { RenameJournal, RenameResult, RenameRewrite, RenameStep } from './types';

/** Refusal of a new rename while an earlier one could not be rolled back. */
export const JOURNAL_STUCK_TEXT = 'Не удалось откатить прерванное переименование';

function noop(from: string, to: string): RenameResult {
  return { from, to, renamed: false, updatedLinks: 0 };
}

function isInside(path: unknown, folder: string): path is string {
  return typeof path === 'string' && normalizeVaultPath(path).startsWith(`${folder}/`);
}

/**
 * The journal on disk, or null when there is none or it is not one this store
 * wrote (not JSON, `steps` not a list, work files outside its work folder).
 */
export async function readRenameJournal(storage: VaultStorage): Promise<RenameJournal | null> {
  const value = await readJson(storage, RENAME_JOURNAL_PATH);
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  if (!Array.isArray(record.steps)) return null;
  if (typeof record.id !== 'string' || typeof record.from !== 'string' || typeof record.to !== 'string') return null;
  const work = renameWorkFolderFor(record.id);
  const steps: RenameStep[] = [];
  for (const step of record.steps as unknown[]) {
    if (typeof step !== 'object' || step === null) return null;
    const { path, next, prev } = step as Record<string, unknown>;
    if (typeof path !== 'string' || !isInside(next, work) || !isInside(prev, work)) return null;
    steps.push({ path, next, prev });
  }
  return {
    id: record.id,
    from: record.from,
    to: record.to,
    steps,
    committed: 0,
    fileRenamed: record.fileRenamed === true,
  };
}

/** Removes a rename's work folder; a failure is ignored. */
export async function removeRenameWork(storage: VaultStorage, folder: string): Promise<void> {
  try {
    await storage.remove(folder);
  } catch {
    // A leftover work folder holds nothing anyone reads.
  }
}

/** Removes the journal file; false when that failed (the next open then rolls back). */
async function removeJournalFile(storage: VaultStorage): Promise<boolean> {
  try {
    await storage.remove(RENAME_JOURNAL_PATH);
    return true;
  } catch {
    return false;
  }
}

/**
 * Brings the vault back to the state before the journal's rename. A step is
 * restored only where its file still holds the new text, so a step that was
 * never written (or was edited since) keeps what it has. The note's file moves
 * back when it lies at the new path and the old path is free. True when
 * everything came back; the journal file is then removed.
 */
export async function rollbackRenameJournal(storage: VaultStorage, journal: RenameJournal): Promise<boolean> {
  let ok = true;
  for (let i = journal.steps.length - 1; i >= 0; i--) {
    const step = journal.steps[i];
    try {
      const prev = await readText(storage, step.prev);
      if (prev === null) continue;
      const next = (await readText(storage, step.next)) ?? '';
      const current = await readText(storage, step.path);
      if (current !== null && current === next && current !== prev) await writeText(storage, step.path, prev);
    } catch {
      ok = false;
    }
  }
  const from = normalizeVaultPath(journal.from);
  const to = normalizeVaultPath(journal.to);
  if (from !== to) {
    try {
      if ((await storage.stat(to)) !== null && !(await occupiedExactly(storage, from))) {
        // Also when the journal's second write was lost: the move happened, the old path is free.
        if (journal.fileRenamed || (await storage.stat(from)) === null) await storage.rename(to, from);
      }
      journal.fileRenamed = false;
    } catch {
      ok = false;
    }
  }
  journal.committed = 0;
  if (ok) await removeJournalFile(storage);
  return ok;
}

/** Rolls back a journal left on disk (the store's open runs this); null when there is none. */
export async function replayRenameJournal(storage: VaultStorage): Promise<RenameResult | null> {
  const journal = await readRenameJournal(storage);
  if (journal === null) return null;
  if (await rollbackRenameJournal(storage, journal)) await removeRenameWork(storage, renameWorkFolderFor(journal.id));
  return noop(journal.from, journal.to);
}

/**
 * Moves a note and rewrites other notes under the journal. The old and new texts
 * go to the work folder first, then the journal; then the move and the rewrites.
 * A failure after the journal was written rolls back before it is passed on.
 */
export async function renameWithLinks(
  storage: VaultStorage,
  from: string,
  to: string,
  rewrites: readonly RenameRewrite[],
  makeId: () => string,
): Promise<RenameResult> {
  if (rewrites.length === 0 && from === to) return noop(from, to);
  // One journal file: an earlier rename that could not be rolled back must be first.
  if ((await readRenameJournal(storage)) !== null) {
    await replayRenameJournal(storage);
    if ((await readRenameJournal(storage)) !== null) throw new Error(JOURNAL_STUCK_TEXT);
  }
  const id = makeId();
  const work = renameWorkFolderFor(id);
  const steps: RenameStep[] = rewrites.map((rewrite, i) => ({
    path: rewrite.path,
    next: `${work}/${i}.next`,
    prev: `${work}/${i}.prev`,
  }));
  for (let i = 0; i < steps.length; i++) {
    const prev = (await readText(storage, steps[i].path)) ?? '';
    await writeText(storage, steps[i].prev, prev);
    await writeText(storage, steps[i].next, rewrites[i].body);
  }
  const journal: RenameJournal = { id, from, to, steps, committed: 0, fileRenamed: false };
  await writeJson(storage, RENAME_JOURNAL_PATH, journal);
  try {
    if (from !== to) {
      await storage.rename(from, to);
      journal.fileRenamed = true;
      await writeJson(storage, RENAME_JOURNAL_PATH, journal);
    }
    for (const step of steps) {
      const next = (await readText(storage, step.next)) ?? '';
      await writeText(storage, step.path, next);
      journal.committed++;
    }
  } catch (error) {
    if (await rollbackRenameJournal(storage, journal)) await removeRenameWork(storage, work);
    throw error;
  }
  // The journal goes before its work folder: a journal without its old texts could not roll back.
  if (await removeJournalFile(storage)) await removeRenameWork(storage, work);
  return { from, to, renamed: from !== to, updatedLinks: steps.length };
}
