/** The version history: up to 50 earlier texts per note, newest first, one JSON file per note. */
import { legacyVersionsPathFor, randomHexId, readJson, versionsPathFor, writeJson, type VaultStorage } from '../vault';
import { KeyedLocks } from './locks';

export const MAX_VERSIONS = 50;

export interface NoteVersion {
  id: string;
  noteId: string;
  takenAt: number;
  /** A device name, or "remote" for the other side of a conflict. */
  source: string;
  merged: boolean;
  body: string;
}

/** The file name part of a note id (see `noteFileId`): never a path outside the versions folder. */
export { noteFileId as versionFileId } from '../vault';

/** One lock table per storage: every version store over a vault shares it, so pushes never drop each other. */
const locksByStorage = new WeakMap<VaultStorage, KeyedLocks>();

function locksOf(storage: VaultStorage): KeyedLocks {
  let locks = locksByStorage.get(storage);
  if (locks === undefined) locksByStorage.set(storage, (locks = new KeyedLocks()));
  return locks;
}

function isVersion(value: unknown): value is NoteVersion {
  if (typeof value !== 'object' || value === null) return false;
  const v = value as Record<string, unknown>;
  return typeof v.id === 'string' && typeof v.body === 'string' && typeof v.takenAt === 'number';
}

export class VersionStore {
  constructor(
    readonly storage: VaultStorage,
    readonly now: () => number = () => Date.now(),
  ) {}

  pathFor(noteId: string): string {
    return versionsPathFor(noteId);
  }

  /** The history, newest first; a history written under the older file name of the id is read too. */
  async list(noteId: string): Promise<NoteVersion[]> {
    let value = await readJson(this.storage, this.pathFor(noteId));
    const legacy = legacyVersionsPathFor(noteId);
    if (value === null && legacy !== null) value = await readJson(this.storage, legacy);
    if (!Array.isArray(value)) return [];
    return value.filter(isVersion).sort((a, b) => b.takenAt - a.takenAt);
  }

  push(noteId: string, body: string, source: string, merged = false): Promise<NoteVersion> {
    return locksOf(this.storage).run([this.pathFor(noteId)], async () => {
      const history = await this.list(noteId);
      if (history.length > 0 && history[0].body === body) return history[0];
      const version: NoteVersion = { id: randomHexId(), noteId, takenAt: this.now(), source, merged, body };
      await writeJson(this.storage, this.pathFor(noteId), [version, ...history].slice(0, MAX_VERSIONS));
      return version;
    });
  }

  async get(noteId: string, versionId: string): Promise<NoteVersion | null> {
    return (await this.list(noteId)).find((version) => version.id === versionId) ?? null;
  }

  async clear(noteId: string): Promise<void> {
    const legacy = legacyVersionsPathFor(noteId);
    for (const path of legacy === null ? [this.pathFor(noteId)] : [this.pathFor(noteId), legacy]) {
      try {
        await this.storage.remove(path);
      } catch {
        // Nothing to clear is no failure.
      }
    }
  }
}
