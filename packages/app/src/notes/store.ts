/**
 * The page's model of one vault's notes: every note file with its record in
 * the search index, the service metadata of notes without front matter, the
 * trash, and every change the application makes to notes. An unchanged vault
 * opens from the snapshot in the service folder without reading a note.
 */
import { errorTextsFor, type ErrorTexts } from '../i18n';
import type { NoteRecord } from '../model';
import { joinFrontmatter, splitFrontmatter, summarizeNote } from '../model';
import { SearchIndex, type IndexInput } from '../search';
import {
  STORE_INDEX_PATH,
  TRASH_INDEX_PATH,
  eachInSteps,
  isEncryptedNotePath,
  isNotePath,
  isServicePath,
  normalizeVaultPath,
  readJsonInParts,
  readText,
  writeJson,
  writeJsonInSteps,
  writeText,
  type VaultStorage,
} from '../vault';
import { occupiedExactly } from './disk';
import { replayRenameJournal } from './journal';
import { KeyedLocks, TRASH_KEY } from './locks';
import { noteIdForPath, pathKey, uniqueNameAsync } from './naming';
import { buildNoteEntry, encryptedNoteRecord, fallbackIdFor, stampFrontmatter } from './record';
import { catchUp, diskTimes, noteOf, readNoteFiles, timesMatch } from './catch-up';
import { FolderList } from './folder-list';
import { parseMetaMap, validSnapshot, type LoadedSnapshot } from './snapshot';
import { removeStaleTemporaries } from './temporaries';
import { PathTimes } from './times';
import { loadTrash } from './trash-index';
import * as renames from './renames';
import * as trash from './trash';
import * as tags from './tags';
import * as folders from './folders';
import * as attachments from './attachments/store-ops';
import type { AttachmentFile, AttachmentNaming } from './attachments/names';
import type {
  ChangeListener,
  CreateOptions,
  FolderDeleteMode,
  FolderDeleteResult,
  FolderMoveResult,
  FolderNode,
  NoteStoreOptions,
  RenameResult,
  ServiceMeta,
  StoreSnapshot,
  TrashEntry,
  UndoRecord,
  WriteOptions,
} from './types';

const DEFAULT_RENAME_DELAY_MS = 2000;
const DEFAULT_PERSIST_DELAY_MS = 1500;
/** Plain saves change only texts and times; a lost snapshot write then costs one rebuild, nothing else. */
const WRITE_PERSIST_DELAY_MS = 30_000;
/** How often a snapshot is taken in steps before it is taken at once, while the store keeps changing. */
const SNAPSHOT_TRIES = 3;
/** The most renames a late save follows to the note's current path. */
const MAX_FOLLOWED_MOVES = 8;

/** The other name of a note: "x.md" for "x.md.enc" and the reverse; null for other files. */
function noteTwinOf(path: string): string | null {
  const lower = path.toLowerCase();
  if (lower.endsWith('.md.enc')) return path.slice(0, -'.enc'.length);
  if (lower.endsWith('.md')) return `${path}.enc`;
  return null;
}


export class NoteStore {
  readonly storage: VaultStorage;
  readonly index = new SearchIndex();
  /** Service metadata per note path. */
  meta = new Map<string, ServiceMeta>();
  /** Modification time of each note file as last seen. */
  readonly mtimes = new PathTimes();
  trashEntries: TrashEntry[] = [];
  readonly now: () => number;
  readonly locale: string;
  readonly renameDelayMs: number;
  readonly persistDelayMs: number;
  readonly snapshotInBackground: boolean;
  /** Notes waiting for their automatic rename, with the time it falls due. */
  readonly pendingRenames = new Map<string, number>();
  accessFailed = false;
  accessError: string | null = null;
  /** Serialises file work per path (and the trash index, and renames). */
  readonly locks = new KeyedLocks();
  /** Where renames moved notes (by old path key), so that a late save follows its note. */
  readonly moves = new Map<string, string>();
  private readonly listeners = new Set<ChangeListener>();
  /** What each record's summary found for the index, until the record goes into it. */
  private readonly indexInputs = new WeakMap<NoteRecord, IndexInput>();
  /** The vault's folders as the last listing found them, kept in step with the store's changes. */
  readonly folderList = new FolderList();
  private persistTimer: ReturnType<typeof setTimeout> | null = null;
  private persistDue = 0;
  private dirty = false;
  /** The snapshot write under way, if one is. */
  private persisting: Promise<void> | null = null;

  constructor(storage: VaultStorage, options: NoteStoreOptions = {}) {
    this.storage = storage;
    this.now = options.now ?? (() => Date.now());
    this.locale = options.locale ?? 'ru';
    this.renameDelayMs = options.renameDelayMs ?? DEFAULT_RENAME_DELAY_MS;
    this.persistDelayMs = options.persistDelayMs ?? DEFAULT_PERSIST_DELAY_MS;
    this.snapshotInBackground = options.snapshotInBackground === true;
  }

  static async open(storage: VaultStorage, options: NoteStoreOptions = {}): Promise<NoteStore> {
    const store = new NoteStore(storage, options);
    await store.open();
    return store;
  }

  get strings(): ErrorTexts {
    return errorTextsFor(this.locale);
  }

  get unreadable(): boolean {
    return this.accessFailed;
  }

  // ---- opening ----

  async open(): Promise<void> {
    // An open (the first, or a retry of a vault that could not be read) looks at the disk as it is now.
    this.storage.forgetListing?.();
    this.folderList.forget();
    this.accessFailed = false;
    // The snapshot travels while the vault is listed and the other service files are read.
    const snapshotRead = this.readSnapshot();
    if (!(await this.rootReadable())) {
      this.accessFailed = true;
      const snapshot = await snapshotRead;
      if (snapshot !== null) this.adoptSnapshot(snapshot);
      return;
    }
    try {
      await replayRenameJournal(this.storage);
    } catch {
      // Left for the next open.
    }
    await removeStaleTemporaries(this.storage, this.now());
    this.trashEntries = await loadTrash(this.storage, this.now());
    // Every note's time is found from the listing while the snapshot is read, when there is one.
    const snapshotListed = (await this.storage.stat(STORE_INDEX_PATH).catch(() => null)) !== null;
    const [snapshot, listedTimes] = await Promise.all([snapshotRead, snapshotListed ? diskTimes(this) : null]);
    if (snapshot !== null) {
      // One listing gives every note's time: a fresh snapshot is taken whole, a stale one as far as it
      // still holds, reading only the notes whose time changed (the same outcome as a rebuild).
      const disk = snapshotListed ? listedTimes : await diskTimes(this);
      if (disk !== null && timesMatch(disk, snapshot.mtimes) && this.adoptSnapshot(snapshot)) return;
      if (disk !== null && this.adoptSnapshot(snapshot)) {
        await catchUp(this, disk);
        if (!this.accessFailed) await this.persistAfterOpen();
        return;
      }
      // A stale snapshot still knows the pins, archive flags and creation times of notes without front matter.
      this.meta = this.withCurrentMeta(parseMetaMap(snapshot.meta));
      this.mtimes.load(snapshot.mtimes);
    }
    if (await this.rebuildIndex()) await this.persistAfterOpen();
  }

  /** Writes the snapshot an open made, now or (for the application) a while later. */
  private async persistAfterOpen(): Promise<void> {
    if (this.snapshotInBackground) this.markChanged();
    else await this.persist();
  }

  /**
   * Picks up what other programs changed in the vault (the window came back): what the storage
   * remembers of the disk is dropped, and only notes whose time changed are read again. Answers
   * whether anything changed.
   */
  async rescan(): Promise<boolean> {
    this.storage.forgetListing?.();
    this.folderList.forget();
    const disk = await diskTimes(this);
    if (disk === null) return false;
    const changed = await catchUp(this, disk);
    if (changed) this.markChanged(WRITE_PERSIST_DELAY_MS);
    return changed;
  }

  private async rootReadable(): Promise<boolean> {
    try {
      await this.storage.list('');
      this.accessError = null;
      return true;
    } catch (error) {
      this.accessError = error instanceof Error ? error.message : String(error);
      return false;
    }
  }

  private async readSnapshot(): Promise<LoadedSnapshot | null> {
    try {
      // Parsed from the file's text part by part as it comes: the text is never held whole.
      return validSnapshot(await readJsonInParts(this.storage, STORE_INDEX_PATH, { large: true }));
    } catch {
      return null;
    }
  }

  /** Metadata from disk with this store's own (newer) records laid over it. */
  private withCurrentMeta(loaded: Map<string, ServiceMeta>): Map<string, ServiceMeta> {
    for (const [path, meta] of this.meta) loaded.set(path, meta);
    return loaded;
  }

  private adoptSnapshot(snapshot: LoadedSnapshot): boolean {
    if (!this.index.loadSnapshot(snapshot.index)) return false;
    this.meta = this.withCurrentMeta(parseMetaMap(snapshot.meta));
    this.mtimes.load(snapshot.mtimes);
    return true;
  }

  // ---- listing and rebuilding ----

  async notePaths(folder = ''): Promise<string[]> {
    const out: string[] = [];
    const walk = async (dir: string) => {
      let entries;
      try {
        entries = await this.storage.list(dir);
      } catch {
        this.accessFailed = true;
        return;
      }
      for (const entry of entries) {
        if (isServicePath(entry.path)) continue;
        if (entry.isDirectory) await walk(entry.path);
        else if (isNotePath(entry.path)) out.push(normalizeVaultPath(entry.path));
      }
    };
    await walk(normalizeVaultPath(folder));
    return out.sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  }

  async rebuild(): Promise<void> {
    if (await this.rebuildIndex()) await this.persist();
  }

  /** `rebuild` up to the snapshot write; answers whether the snapshot should be written. */
  private async rebuildIndex(): Promise<boolean> {
    this.accessFailed = false;
    const paths = await this.notePaths();
    if (this.accessFailed && paths.length === 0) return false;
    this.folderList.forget();
    const files = await readNoteFiles(this, paths, async (path) => (await this.storage.stat(path))?.mtime ?? null);
    // Built in path order: of two files with one front matter id, the first keeps it.
    const owners = new Map<string, string>();
    const records: NoteRecord[] = [];
    const inputs = new Map<NoteRecord, IndexInput>();
    for (const file of files) {
      if (file === null) {
        this.accessFailed = true;
        continue;
      }
      const { record, input } = noteOf(this, file, owners);
      owners.set(record.id, file.path);
      records.push(record);
      if (input !== undefined) inputs.set(record, input);
    }
    if (this.accessFailed && records.length === 0 && paths.length > 0) return false;
    const found = new Set(paths);
    for (const path of [...this.mtimes.keys()]) if (!found.has(path)) this.mtimes.delete(path);
    const trashed = new Set(this.trashEntries.map((entry) => normalizeVaultPath(entry.originalPath)));
    for (const path of [...this.meta.keys()]) if (!found.has(path) && !trashed.has(path)) this.meta.delete(path);
    this.index.rebuild(records, (record) => inputs.get(record));
    return !this.accessFailed;
  }

  // ---- snapshot ----

  /** Writes the snapshot and the trash index now. */
  persist(): Promise<void> {
    const run = this.persistNow().finally(() => {
      if (this.persisting === run) this.persisting = null;
    });
    this.persisting = run;
    return run;
  }

  private async persistNow(): Promise<void> {
    this.cancelPersistTimer();
    const snapshot = await this.takeSnapshot();
    try {
      await this.locks.run([pathKey(STORE_INDEX_PATH)], () => writeJsonInSteps(this.storage, STORE_INDEX_PATH, snapshot));
      await this.locks.run([TRASH_KEY], () => writeJson(this.storage, TRASH_INDEX_PATH, this.trashEntries));
    } catch (error) {
      this.dirty = true;
      throw error;
    }
  }

  /**
   * What the snapshot holds, as of one moment: taken in steps (the metadata copied, as saves change
   * it in place), and taken again when the store changed meanwhile; after a few tries, at once.
   * The file times go first: were a later part taken after a change, the note it holds is newer
   * than its time in the snapshot, and the next open reads it again instead of trusting it.
   */
  private async takeSnapshot(): Promise<StoreSnapshot> {
    for (let attempt = 0; attempt < SNAPSHOT_TRIES; attempt++) {
      this.dirty = false;
      const mtimes: Record<string, number> = {};
      await eachInSteps(this.mtimes.keys(), (path) => (mtimes[path] = this.mtimes.get(path)!));
      const meta: Record<string, ServiceMeta> = {};
      await eachInSteps(this.meta, ([path, value]) => (meta[path] = { ...value }));
      const index = await this.index.toJSONInSteps();
      if (!this.dirty) return { version: 1, index, meta, mtimes };
    }
    this.dirty = false;
    const meta = Object.fromEntries([...this.meta].map(([path, value]) => [path, { ...value }]));
    return { version: 1, index: this.index.toJSON(), meta, mtimes: this.mtimes.toObject() };
  }

  /** Marks the snapshot out of date and writes it after a while (sooner for metadata than for texts). */
  markChanged(delayMs: number = this.persistDelayMs): void {
    this.dirty = true;
    const due = this.now() + delayMs;
    if (this.persistTimer !== null && this.persistDue <= due) return;
    this.cancelPersistTimer();
    this.persistDue = due;
    this.persistTimer = setTimeout(() => {
      this.persistTimer = null;
      // Not from a vault that could not be read whole: its trash and notes may be partial.
      if (this.accessFailed) return;
      this.persist().catch(() => {
        // The snapshot stays out of date; the next change or close tries again.
      });
    }, delayMs);
  }

  private cancelPersistTimer(): void {
    if (this.persistTimer !== null) clearTimeout(this.persistTimer);
    this.persistTimer = null;
  }

  /** Writes a snapshot that is out of date and stops the timer; the controller calls it when the vault is left. */
  async close(): Promise<void> {
    this.cancelPersistTimer();
    this.index.stopBackgroundWork();
    // A write under way (from the timer) is waited for: the program may end right after the close.
    await this.persisting?.catch(() => undefined);
    if (this.dirty && !this.accessFailed) await this.persist();
  }

  // ---- reading ----

  notes(): NoteRecord[] {
    return this.index.all;
  }

  metaOf(path: string): NoteRecord | undefined {
    return this.index.byPathLookup(path);
  }

  async read(path: string): Promise<NoteRecord | null> {
    return this.readRecord(normalizeVaultPath(path));
  }

  /** Reads a note; `owners` (id → path) stands in for the index during a rebuild. */
  private async readRecord(path: string, owners?: Map<string, string>): Promise<NoteRecord | null> {
    if (!isNotePath(path)) return null;
    const stat = await this.storage.stat(path);
    if (stat === null) return null;
    this.noteSeen(path, stat.mtime);
    if (isEncryptedNotePath(path)) return encryptedNoteRecord(path, this.serviceMeta(path, stat.mtime));
    const text = await readText(this.storage, path);
    if (text === null) return null;
    return this.recordFromText(path, text, stat.mtime, owners);
  }

  /** Records a file's time; a file changed outside the store counts as updated then. */
  noteSeen(path: string, mtime: number): void {
    const previous = this.mtimes.get(path);
    this.mtimes.set(path, mtime);
    if (previous === undefined || previous === mtime) return;
    const meta = this.meta.get(path);
    if (meta !== undefined && mtime > meta.updatedAt) meta.updatedAt = mtime;
  }

  /** Records the time of a file this store has just written. */
  async recordOwnWrite(path: string): Promise<number> {
    const stat = await this.storage.stat(path);
    const mtime = stat?.mtime ?? this.now();
    this.mtimes.set(path, mtime);
    return mtime;
  }

  serviceMeta(path: string, mtime: number): ServiceMeta {
    const normal = normalizeVaultPath(path);
    let meta = this.meta.get(normal);
    if (meta === undefined) {
      meta = { id: noteIdForPath(normal), createdAt: mtime, updatedAt: mtime, pinned: false, archived: false };
      this.meta.set(normal, meta);
    }
    return meta;
  }

  noteFromText(path: string, text: string, mtime: number): NoteRecord {
    return this.recordFromText(normalizeVaultPath(path), text, mtime);
  }

  private recordFromText(path: string, text: string, mtime: number, owners?: Map<string, string>): NoteRecord {
    const { record, input } = this.entryFromText(path, text, mtime, owners);
    this.indexInputs.set(record, input);
    return record;
  }

  /** A plain note's record with what the index needs of its body; `owners` (id → path) stands in for the index. */
  entryFromText(path: string, text: string, mtime: number, owners?: Map<string, string>): { record: NoteRecord; input: IndexInput } {
    const meta = this.serviceMeta(path, mtime);
    const held = owners
      ? (id: string) => {
          const owner = owners.get(id);
          return owner !== undefined && owner !== path;
        }
      : (id: string) => this.idHeldElsewhere(id, path);
    return buildNoteEntry(path, text, meta, this.strings.notes.untitled, held);
  }

  /** Puts a record this store built into the index, with the plain text and links its summary found. */
  private putRecord(record: NoteRecord): void {
    this.index.update(record, this.indexInputs.get(record));
    // The caller may keep the record (the open note): its plain text must not live on beside the index's.
    this.indexInputs.delete(record);
  }

  /**
   * Whether another note keeps the id. Of two files with one id the first in
   * path order keeps it: a holder that sorts after the path gives it up.
   */
  private idHeldElsewhere(id: string, path: string): boolean {
    const holder = this.index.get(id);
    if (holder === undefined || normalizeVaultPath(holder.path) === path) return false;
    if (path < holder.path) {
      const meta = this.serviceMeta(holder.path, holder.updatedAt);
      const own = fallbackIdFor(holder.path, meta, id);
      meta.id = own;
      this.index.update({ ...holder, id: own });
      return false;
    }
    return true;
  }

  exists(path: string): boolean {
    const normal = normalizeVaultPath(path);
    return this.index.byPathLookup(normal) !== undefined || this.mtimes.hasFolded(normal);
  }

  /**
   * Whether a name is taken: by a note the store knows (in any letter case) or
   * by anything on disk. A spelling of `current` in other letter case is free
   * unless another file is spelled exactly so.
   */
  async isTaken(candidate: string, current?: string): Promise<boolean> {
    const normal = normalizeVaultPath(candidate);
    // A note's ".md" and ".md.enc" names are twins: either one takes both (unless it is `current`).
    const twin = noteTwinOf(normal);
    if (twin !== null && (current === undefined || pathKey(twin) !== pathKey(current)) && (await this.occupied(twin))) return true;
    if (current !== undefined && pathKey(normal) === pathKey(current)) {
      if (normal === normalizeVaultPath(current)) return false;
      return occupiedExactly(this.storage, normal);
    }
    return this.occupied(normal);
  }

  private async occupied(normal: string): Promise<boolean> {
    return this.exists(normal) || (await this.storage.stat(normal)) !== null;
  }

  // ---- creating and writing ----

  async create(options: CreateOptions = {}): Promise<NoteRecord> {
    const title = options.title ?? '';
    const body = options.body ?? (title === '' ? '' : `# ${title}\n\n`);
    const naming = title !== '' ? title : summarizeNote(body).title || this.strings.notes.untitled;
    const folder = normalizeVaultPath(options.folder ?? '');
    // A name is chosen from what the store knows and asked of the disk once, under its lock: a file
    // found there (or a note written there meanwhile) sends us to the next name.
    const refused = new Set<string>();
    const known = (candidate: string) => {
      const twin = noteTwinOf(normalizeVaultPath(candidate));
      return refused.has(pathKey(candidate)) || this.exists(candidate) || (twin !== null && this.exists(twin));
    };
    for (;;) {
      const path = await uniqueNameAsync(folder, naming, '.md', known);
      const record = await this.locks.run([pathKey(path)], async () =>
        (await this.isTaken(path)) ? null : this.writeLocked(path, body, { created: true }),
      );
      if (record !== null) return record;
      refused.add(pathKey(path));
    }
  }

  /** A free name for the title; `current` is the note that is to take it (its own twin does not count). */
  async freePath(folder: string, title: string, extension = '.md', current?: string): Promise<string> {
    const name = title !== '' ? title : this.strings.notes.untitled;
    return uniqueNameAsync(normalizeVaultPath(folder), name, extension, (candidate) => this.isTaken(candidate, current));
  }

  async write(path: string, text: string, options: WriteOptions = {}): Promise<NoteRecord> {
    let target = normalizeVaultPath(path);
    for (let hops = 0; ; hops++) {
      const outcome = await this.locks.run([pathKey(target)], async () => {
        const moved = options.created || hops >= MAX_FOLLOWED_MOVES ? undefined : await this.movedAway(target);
        if (moved !== undefined) return { moved };
        return { record: await this.writeLocked(target, text, options) };
      });
      if (outcome.record !== undefined) return outcome.record;
      target = outcome.moved!;
    }
  }

  /** Where a rename took the note of a path that holds no file now, if one did. */
  private async movedAway(path: string): Promise<string | undefined> {
    const to = this.moves.get(pathKey(path));
    if (to === undefined || (await this.storage.stat(path)) !== null) return undefined;
    return to;
  }

  /** `write` with the path's lock held. */
  async writeLocked(path: string, text: string, options: WriteOptions = {}): Promise<NoteRecord> {
    const now = this.now();
    const meta = this.meta.get(path) ?? {
      id: noteIdForPath(path),
      createdAt: now,
      updatedAt: now,
      pinned: false,
      archived: false,
    };
    if (options.touch !== false) meta.updatedAt = now;
    if (options.created === true) meta.createdAt = now;
    this.meta.set(path, meta);
    const stamped = this.stampFrontmatter(this.withOwnId(path, text, meta), meta);
    // The request leaves first; the note's record (its summary, and the plain text and links the
    // index takes) is made while the host writes, so that only putting it in waits for the answer.
    const writing = options.writeFile ? options.writeFile(path, stamped) : writeText(this.storage, path, stamped);
    let record: NoteRecord;
    try {
      record = this.recordFromText(path, stamped, meta.updatedAt);
    } finally {
      await writing;
    }
    this.moves.delete(pathKey(path));
    if (options.written) {
      try {
        options.written(path);
      } catch (error) {
        // The text is on disk: a fault of the caller's hook must not turn the write into a failure.
        console.error('[pernoka] write hook failed', error);
      }
    }
    // The file's time is asked for while the record goes into the index and out to the listeners: the
    // record's times come from the service metadata, not from the file. The write answers once the
    // time is recorded (a failure to learn it still rejects the write, the index then shows what is on disk).
    const seen = this.recordOwnWrite(path).then(
      () => null,
      (error: unknown) => ({ error }),
    );
    this.putRecord(record);
    if (options.scheduleRename !== false) this.scheduleRename(path);
    // A caller that writes the snapshot itself when its run ends leaves it only marked out of date.
    if (options.persistByCaller === true) this.dirty = true;
    else this.markChanged(WRITE_PERSIST_DELAY_MS);
    this.emit([path]);
    const failed = await seen;
    if (failed !== null) throw failed.error;
    return record;
  }

  /**
   * The text with a front matter `id` of its own: an id that another note holds
   * (a duplicated body, a copied file) is replaced by this note's service id, so
   * a file this store writes never shares its id and the other note keeps its own.
   */
  private withOwnId(path: string, text: string, meta: ServiceMeta): string {
    const { frontmatter, body } = splitFrontmatter(text);
    const id = frontmatter?.getString('id');
    if (frontmatter === null || id === undefined) return text;
    const holder = this.index.get(id);
    if (holder === undefined || normalizeVaultPath(holder.path) === path) return text;
    frontmatter.set('id', fallbackIdFor(path, meta, id));
    return joinFrontmatter(frontmatter, body);
  }

  stampFrontmatter(text: string, meta: ServiceMeta): string {
    return stampFrontmatter(text, meta);
  }

  // ---- metadata ----

  async patchMeta(
    path: string,
    change: (meta: ServiceMeta) => void,
    values: Record<string, string | number | boolean | string[] | null> = {},
  ): Promise<NoteRecord | null> {
    const normal = normalizeVaultPath(path);
    return this.locks.run([pathKey(normal)], async () => {
      const note = await this.readRecord(normal);
      if (note === null) return null;
      const meta = this.serviceMeta(normal, note.updatedAt);
      change(meta);
      if (!note.encrypted) {
        const { frontmatter, body } = splitFrontmatter(note.body);
        if (frontmatter !== null) {
          for (const [key, value] of Object.entries(values)) frontmatter.set(key, value);
          await writeText(this.storage, normal, joinFrontmatter(frontmatter, body));
          await this.recordOwnWrite(normal);
        }
      }
      const again = await this.readRecord(normal);
      if (again !== null) this.putRecord(again);
      this.markChanged();
      this.emit([normal]);
      return again;
    });
  }

  setPinned(path: string, pinned: boolean, order?: number): Promise<NoteRecord | null> {
    return this.patchMeta(
      path,
      (meta) => {
        meta.pinned = pinned;
        if (order !== undefined) meta.pinOrder = order;
      },
      { pinned },
    );
  }

  setArchived(path: string, archived: boolean): Promise<NoteRecord | null> {
    return this.patchMeta(path, (meta) => void (meta.archived = archived), { archived });
  }

  async archiveWithUndo(path: string): Promise<UndoRecord> {
    await this.setArchived(path, true);
    return {
      message: this.strings.errors.noteArchived,
      actionLabel: this.strings.actions.undo,
      onAction: () => this.setArchived(path, false),
    };
  }

  // ---- events ----

  async refresh(path: string): Promise<NoteRecord | null> {
    const normal = normalizeVaultPath(path);
    return this.locks.run([pathKey(normal)], async () => {
      const record = await this.readRecord(normal);
      if (record !== null) this.putRecord(record);
      else {
        const old = this.index.byPathLookup(normal);
        if (old !== undefined) this.index.remove(old.id);
        this.mtimes.delete(normal);
      }
      this.markChanged(WRITE_PERSIST_DELAY_MS);
      this.emit([normal]);
      return record;
    });
  }

  onChange(listener: ChangeListener): () => void {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  }

  emit(paths: string[]): void {
    this.folderList.changed(paths);
    for (const listener of [...this.listeners]) {
      try {
        listener(paths);
      } catch (error) {
        // A listener's fault must not turn a finished change into a failure.
        console.error('[pernoka] change listener failed', error);
      }
    }
  }

  // ---- renames ----

  scheduleRename(path: string): void {
    this.pendingRenames.set(normalizeVaultPath(path), this.now() + this.renameDelayMs);
  }

  /** The due renames done; each one that fails is told to `failed` instead of ending the run. */
  flushRenames(force = false, failed?: renames.RenameFailed): Promise<RenameResult[]> {
    return renames.flushRenames(this, force, failed);
  }

  renameToTitle(path: string): Promise<RenameResult> {
    return renames.renameToTitle(this, path);
  }

  renameTo(from: string, to: string): Promise<RenameResult> {
    return renames.renameTo(this, from, to);
  }

  move(path: string, folder: string): Promise<RenameResult> {
    return renames.move(this, path, folder);
  }

  ensureParent(path: string): Promise<void> {
    return renames.ensureParent(this.storage, path);
  }

  // ---- tags ----

  renameTag(from: string, to: string): Promise<{ changed: number; undo: UndoRecord } | null> {
    return tags.renameTag(this, from, to);
  }

  replaceTag(from: string, to: string): Promise<number> {
    return tags.replaceTag(this, from, to);
  }

  // ---- trash ----

  listTrash(): TrashEntry[] {
    return trash.listTrash(this);
  }

  trash(path: string): Promise<UndoRecord> {
    return trash.trash(this, path);
  }

  restore(id: string): Promise<string | null> {
    return trash.restore(this, id);
  }

  purgeTrash(all = false): Promise<number> {
    return trash.purgeTrash(this, all);
  }

  // ---- folders ----

  /** The folder tree with counts; `notes` are this store's `notes()` when the caller holds them already. */
  folders(notes?: readonly NoteRecord[]): Promise<FolderNode[]> {
    return folders.folders(this, notes);
  }

  createFolder(parent: string, name: string): Promise<string> {
    return folders.createFolder(this, parent, name);
  }

  renameFolder(path: string, name: string): Promise<FolderMoveResult> {
    return folders.renameFolder(this, path, name);
  }

  moveFolder(path: string, parent: string): Promise<FolderMoveResult> {
    return folders.moveFolder(this, path, parent);
  }

  relocateFolder(from: string, parent: string, name: string): Promise<FolderMoveResult> {
    return folders.relocateFolder(this, from, parent, name);
  }

  deleteFolder(path: string, mode: FolderDeleteMode = 'notes-to-trash'): Promise<FolderDeleteResult> {
    return folders.deleteFolder(this, path, mode);
  }

  listDirsRecursive(folder: string): Promise<string[]> {
    return folders.listDirsRecursive(this.storage, folder);
  }

  listFilesRecursive(folder: string): Promise<string[]> {
    return folders.listFilesRecursive(this.storage, folder);
  }

  // ---- attachments ----

  attachmentsIn(folder: string): Promise<AttachmentFile[]> {
    return attachments.attachmentsIn(this.storage, folder);
  }

  addAttachment(
    bytes: Uint8Array,
    extension: string,
    options: { folder?: string; naming?: AttachmentNaming; originalName?: string } = {},
  ): Promise<{ path: string; markdown: string }> {
    return attachments.addAttachment(this, bytes, extension, options);
  }

  orphanAttachments(): Promise<string[]> {
    return attachments.orphanAttachments(this);
  }

  saveCroppedAttachment(path: string, bytes: Uint8Array): Promise<{ path: string; markdown: string }> {
    return attachments.saveCroppedAttachment(this, path, bytes);
  }
}
