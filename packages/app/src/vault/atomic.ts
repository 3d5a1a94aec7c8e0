/** The page's atomic write and the text and JSON helpers every store uses. */
import { fnv1a32, utf8Decode, utf8Encode } from './bytes';
import { TMP_FOLDER } from './layout';
import { ancestorPaths, parentPathOf } from './paths';
import type { ReadHint, VaultStorage, WriteManyFile, WriteManyOptions, WriteManyOutcome } from './storage';

let tempCounter = 0;

/** The next temporary path for a target: "{fnv1a32 hex}-{counter base 36}.tmp" in the service tmp folder. */
export function tempPathFor(path: string): string {
  tempCounter += 1;
  return `${TMP_FOLDER}/${fnv1a32(path).toString(16)}-${tempCounter.toString(36)}.tmp`;
}

/** Creates the folder and its ancestors, shortest first; nothing for the root. */
export async function ensureFolders(storage: VaultStorage, folder: string): Promise<void> {
  for (const path of ancestorPaths(folder)) await storage.mkdir(path);
}

/**
 * Writes the bytes to a temporary file in the service folder, then renames it
 * over the target. A failed rename removes the temporary file and is passed on.
 * A storage whose own `write` is atomic (it creates the folders too) is written
 * straight to the target: a second temporary file would add nothing but requests.
 */
export async function writeAtomic(storage: VaultStorage, path: string, bytes: Uint8Array): Promise<void> {
  if (storage.writesAtomically === true) {
    await storage.write(path, bytes);
    return;
  }
  await ensureFolders(storage, parentPathOf(path));
  await ensureFolders(storage, TMP_FOLDER);
  const temp = tempPathFor(path);
  await storage.write(temp, bytes);
  try {
    await storage.rename(temp, path);
  } catch (error) {
    try {
      await storage.remove(temp);
    } catch {
      // The rename's failure is the one worth reporting.
    }
    throw error;
  }
}

/**
 * Writes the files atomically, in the storage's batches where it has them, else one by one; answers
 * per file in order. With `keepExisting` a storage without batches looks before each write (the
 * desktop's batch leaves the question to the rename on the disk itself).
 */
export async function writeFiles(storage: VaultStorage, files: readonly WriteManyFile[], options: WriteManyOptions = {}): Promise<WriteManyOutcome[]> {
  if (files.length === 0) return [];
  if (typeof storage.writeMany === 'function') return storage.writeMany(files, options);
  const out: WriteManyOutcome[] = [];
  for (const file of files) {
    try {
      if (options.keepExisting === true && (await storage.stat(file.path)) !== null) out.push({ exists: true });
      else {
        await writeAtomic(storage, file.path, file.data);
        out.push({ written: true, stat: null });
      }
    } catch (error) {
      out.push({ error: error instanceof Error ? error.message : String(error) });
    }
  }
  return out;
}

export async function writeText(storage: VaultStorage, path: string, text: string): Promise<void> {
  await writeAtomic(storage, path, utf8Encode(text));
}

/** The file as text (BOM dropped, malformed bytes as U+FFFD), or null when it is missing. */
export async function readText(storage: VaultStorage, path: string, hint?: ReadHint): Promise<string | null> {
  if (typeof storage.readText === 'function') return storage.readText(path, hint);
  const bytes = await storage.read(path);
  return bytes === null ? null : utf8Decode(bytes);
}

/** The parsed JSON of a file; null when it is missing or does not parse. A failing read rejects. */
export async function readJson(storage: VaultStorage, path: string, hint?: ReadHint): Promise<unknown> {
  const text = await readText(storage, path, hint);
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

/** Writes the value as compact JSON, atomically. */
export async function writeJson(storage: VaultStorage, path: string, value: unknown): Promise<void> {
  await writeText(storage, path, JSON.stringify(value));
}
