/**
 * Re-sealing every encrypted note under a new vault key, all or nothing. The new containers are
 * first written aside into a staging folder; a journal naming them is the commit point; then each
 * one is renamed over its note, the check record is written last, and the journal and the staging
 * folder go. A crash or a failed write before the journal leaves the vault as it was (the staging
 * folder is removed at the next open); after it, the next open finishes the change from the journal.
 */
import {
  SERVICE_FOLDER,
  TMP_FOLDER,
  ensureFolders,
  mapBounded,
  normalizeVaultPath,
  randomHexId,
  readJson,
  writeJson,
  type VaultStorage,
} from '../vault';
import { writeVaultCheck, type VaultCheck } from './vault-check';

export const REKEY_JOURNAL_PATH = `${SERVICE_FOLDER}/rekey.journal.json`;
const STAGING_PREFIX = 'rekey-';

export interface RekeyEntry {
  /** The note the container belongs to. */
  path: string;
  /** Where its new container waits. */
  staged: string;
}

export interface RekeyJournal {
  version: 1;
  id: string;
  /** The check record of the new key, written once every note is in place. */
  record: VaultCheck;
  entries: RekeyEntry[];
}

/** The journal's write failed and whether it landed cannot be read: the staging must stay for the next open. */
export class RekeyUncertain extends Error {
  constructor() {
    super('Не удалось узнать, записан ли журнал смены пароля');
  }
}

export function stagingFolderOf(id: string): string {
  return `${TMP_FOLDER}/${STAGING_PREFIX}${id}`;
}

/** A staging area for one change. */
export class RekeyStage {
  readonly id = randomHexId();
  readonly entries: RekeyEntry[] = [];
  private prepared = false;

  constructor(private readonly storage: VaultStorage) {}

  get folder(): string {
    return stagingFolderOf(this.id);
  }

  /** Writes new containers aside, a few requests at a time; a failure rejects and the caller discards the stage. */
  async putAll(items: readonly { path: string; container: Uint8Array }[]): Promise<void> {
    if (items.length === 0) return;
    if (!this.prepared) {
      await ensureFolders(this.storage, this.folder);
      this.prepared = true;
    }
    const first = this.entries.length;
    const entries = items.map(({ path }, i) => ({ path: normalizeVaultPath(path), staged: `${this.folder}/${(first + i).toString(36)}.enc` }));
    await mapBounded(items, ({ container }, i) => this.storage.write(entries[i].staged, container));
    this.entries.push(...entries);
  }

  /** Forgets the staged containers; the vault is as it was. */
  async discard(): Promise<void> {
    try {
      await this.storage.remove(this.folder);
    } catch {
      // The next open removes it.
    }
  }

  /**
   * Writes the journal (after this the change counts as made) and moves everything in place.
   * Answers the notes that could not be moved yet; the next open finishes them.
   */
  async commit(record: VaultCheck): Promise<string[]> {
    const journal: RekeyJournal = { version: 1, id: this.id, record, entries: this.entries };
    try {
      await writeJson(this.storage, REKEY_JOURNAL_PATH, journal);
    } catch (error) {
      // A write reported as failed may still have landed: what is on disk decides.
      let landed: unknown;
      try {
        landed = await readJson(this.storage, REKEY_JOURNAL_PATH);
      } catch {
        throw new RekeyUncertain();
      }
      if (validJournal(landed)?.id !== this.id) throw error;
    }
    return finish(this.storage, journal);
  }
}

/** Moves every staged container that is still waiting, then writes the record and clears up. */
async function finish(storage: VaultStorage, journal: RekeyJournal): Promise<string[]> {
  const moved = await mapBounded(journal.entries, async (entry) => {
    try {
      if ((await storage.stat(entry.staged)) !== null) await storage.rename(entry.staged, entry.path);
      return true;
    } catch {
      return false;
    }
  });
  const left = journal.entries.filter((_, i) => !moved[i]).map((entry) => entry.path);
  if (left.length > 0) return left;
  try {
    await writeVaultCheck(storage, journal.record);
    await storage.remove(REKEY_JOURNAL_PATH);
  } catch {
    // The journal stays and the next open writes the record again.
    return [];
  }
  try {
    await storage.remove(stagingFolderOf(journal.id));
  } catch {
    // An empty staging folder harms nothing.
  }
  return [];
}

function validJournal(value: unknown): RekeyJournal | null {
  if (typeof value !== 'object' || value === null) return null;
  const journal = value as Partial<RekeyJournal>;
  if (journal.version !== 1 || typeof journal.id !== 'string' || !/^[0-9a-f]+$/.test(journal.id)) return null;
  const record = journal.record as Partial<VaultCheck> | undefined;
  if (record === undefined || record === null || typeof record.salt !== 'string') return null;
  if (!Array.isArray(journal.entries)) return null;
  const folder = `${stagingFolderOf(journal.id)}/`;
  for (const entry of journal.entries as unknown[]) {
    const e = entry as Partial<RekeyEntry> | null;
    // Only containers of this change's own staging folder are moved, and only onto encrypted notes.
    if (e === null || typeof e.path !== 'string' || typeof e.staged !== 'string') return null;
    if (!e.staged.startsWith(folder) || !normalizeVaultPath(e.path).toLowerCase().endsWith('.md.enc')) return null;
  }
  return journal as RekeyJournal;
}

/**
 * At the opening of a vault: a change whose journal was written is finished, staging folders of
 * changes that never reached it are removed. Answers "finished", "pending" (the journal stays for
 * another try) or "none".
 */
export async function recoverRekey(storage: VaultStorage): Promise<'none' | 'finished' | 'pending'> {
  let raw: unknown = null;
  try {
    raw = await readJson(storage, REKEY_JOURNAL_PATH);
  } catch {
    return 'pending';
  }
  const journal = validJournal(raw);
  let outcome: 'none' | 'finished' | 'pending' = 'none';
  if (journal !== null) {
    const left = await finish(storage, journal);
    outcome = left.length === 0 && (await storage.stat(REKEY_JOURNAL_PATH).catch(() => null)) === null ? 'finished' : 'pending';
  } else if (raw !== null) {
    // A journal that does not parse names nothing to move.
    await storage.remove(REKEY_JOURNAL_PATH).catch(() => undefined);
  }
  if (outcome === 'pending') return outcome;
  let entries;
  try {
    entries = await storage.list(TMP_FOLDER);
  } catch {
    return outcome;
  }
  for (const entry of entries) {
    if (entry.isDirectory && entry.name.startsWith(STAGING_PREFIX)) await storage.remove(entry.path).catch(() => undefined);
  }
  return outcome;
}
