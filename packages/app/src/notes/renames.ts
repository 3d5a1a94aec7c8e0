/** Notes following their titles into their file names, moves, and the link rewrites (wiki and Markdown) that go with them. */
import {
  noteStemOf,
  normalizeVaultPath,
  parentPathOf,
  randomHexId,
  readText,
  type VaultStorage,
} from '../vault';
import { occupiedExactly } from './disk';
import { renameWithLinks } from './journal';
import { rewriteMarkdownLinks, rewriteWikiLinks } from './links';
import { noteExtensionOf, noteIdForPath, pathKey, uniqueNameAsync } from './naming';
import { RENAME_KEY } from './locks';
import type { NoteStore } from './store';
import type { RenameResult, RenameRewrite } from './types';

/** Refusal of a rename onto a file that exists (the store never replaces one). */
export const TARGET_TAKEN_TEXT = 'Файл с таким именем уже есть';

function noop(from: string, to: string = from): RenameResult {
  return { from, to, renamed: false, updatedLinks: 0 };
}

/** The path without ".md.enc" or ".md": what a wiki link with a folder path names. */
function linkTargetOf(path: string): string {
  if (path.endsWith('.md.enc')) return path.slice(0, -'.md.enc'.length);
  if (/\.md$/i.test(path)) return path.slice(0, -3);
  return path;
}

export async function ensureParent(storage: VaultStorage, path: string): Promise<void> {
  const parent = parentPathOf(path);
  if (parent !== '') await storage.mkdir(parent);
}

/** Told of each due rename that failed: the note keeps its path, the others of the run go on. */
export type RenameFailed = (path: string, error: unknown) => void;

/**
 * Runs the due automatic renames (all of them when forced), one after another. Each note's rename
 * stands alone: one that fails (rolled back by its journal) is told to `failed` and the run goes on.
 */
export async function flushRenames(store: NoteStore, force: boolean, failed?: RenameFailed): Promise<RenameResult[]> {
  const now = store.now();
  const due: string[] = [];
  for (const [path, at] of store.pendingRenames) if (force || now >= at) due.push(path);
  const results: RenameResult[] = [];
  for (const path of due) {
    // An overlapping run may have taken it already.
    if (!store.pendingRenames.has(path)) continue;
    store.pendingRenames.delete(path);
    let result: RenameResult;
    try {
      result = await renameToTitle(store, path);
    } catch (error) {
      failed?.(path, error);
      continue;
    }
    if (result.renamed || result.updatedLinks > 0) results.push(result);
  }
  return results;
}

export function renameToTitle(store: NoteStore, path: string): Promise<RenameResult> {
  const normal = normalizeVaultPath(path);
  return store.locks.run([RENAME_KEY], async () => {
    const note = await store.read(normal);
    if (note === null || note.encrypted) return noop(normal);
    const target = await uniqueNameAsync(
      parentPathOf(normal),
      note.title,
      noteExtensionOf(normal),
      (candidate) => store.isTaken(candidate, normal),
      normal,
    );
    if (target === normal) return noop(normal);
    return renameLocked(store, normal, target);
  });
}

/**
 * Where a linking note will be once the move it is part of is done (a folder moved note by note):
 * its relative Markdown links are written from there. By default every note stays where it is.
 */
export type PlaceAfter = (path: string) => string;

export function renameTo(store: NoteStore, from: string, to: string, placeAfter?: PlaceAfter): Promise<RenameResult> {
  return store.locks.run([RENAME_KEY], () => renameLocked(store, normalizeVaultPath(from), normalizeVaultPath(to), placeAfter));
}

export function move(store: NoteStore, path: string, folder: string): Promise<RenameResult> {
  const normal = normalizeVaultPath(path);
  return store.locks.run([RENAME_KEY], async () => {
    const target = await uniqueNameAsync(
      normalizeVaultPath(folder),
      noteStemOf(normal),
      noteExtensionOf(normal),
      (candidate) => store.isTaken(candidate, normal),
      normal,
    );
    return renameLocked(store, normal, target);
  });
}

/** A rename with the rename lock held: the note, its target and every note linking to it are locked too. */
async function renameLocked(store: NoteStore, from: string, to: string, placeAfter: PlaceAfter = (path) => path): Promise<RenameResult> {
  if (from === to) return noop(from, to);
  const { storage, index } = store;
  const record = index.byPathLookup(from);
  const backlinks = record === undefined ? [] : index.backlinks(record.id);
  const linking = backlinks.map((note) => normalizeVaultPath(note.path)).filter((path) => path !== from);
  const keys = [pathKey(from), pathKey(to), ...linking.map(pathKey)];
  return store.locks.run(keys, async () => {
    const sameFile = pathKey(from) === pathKey(to);
    if (sameFile ? await occupiedExactly(storage, to) : (await storage.stat(to)) !== null) {
      throw new Error(`${TARGET_TAKEN_TEXT}: ${to}`);
    }
    const oldTarget = linkTargetOf(from);
    const isNote = (path: string) => index.byPathLookup(path) !== undefined;
    const newStem = noteStemOf(to);
    const rewrites: RenameRewrite[] = [];
    for (const path of linking) {
      const text = await readText(storage, path);
      if (text === null) continue;
      const wiki = rewriteWikiLinks(text, oldTarget, newStem) ?? text;
      const next = rewriteMarkdownLinks(wiki, path, from, to, isNote, placeAfter(path)) ?? wiki;
      if (next !== text) rewrites.push({ path, body: next });
    }
    await ensureParent(storage, to);
    const result = await renameWithLinks(storage, from, to, rewrites, randomHexId);

    const meta = store.meta.get(from);
    if (meta !== undefined) {
      store.meta.delete(from);
      meta.id = noteIdForPath(to);
      store.meta.set(to, meta);
    }
    store.mtimes.delete(from);
    if (record !== undefined) index.remove(record.id);
    const pending = store.pendingRenames.get(from);
    if (pending !== undefined) {
      store.pendingRenames.delete(from);
      store.pendingRenames.set(to, pending);
    }
    // A save that arrives for the old path follows the note.
    for (const [key, target] of store.moves) if (target === from) store.moves.set(key, to);
    store.moves.set(pathKey(from), to);
    store.moves.delete(pathKey(to));

    const moved = await store.read(to);
    if (moved !== null) index.update(moved);
    for (const rewrite of rewrites) {
      await store.recordOwnWrite(rewrite.path);
      const rewritten = await store.read(rewrite.path);
      if (rewritten !== null) index.update(rewritten);
    }
    store.markChanged();
    store.emit([from, to, ...rewrites.map((rewrite) => rewrite.path)]);
    return result;
  });
}
