/** Records of the note store: service metadata, the snapshot, the trash, renames and folders. */
import type { SearchSnapshot } from '../search';

/** Per-path metadata that a note without front matter cannot carry itself. */
export interface ServiceMeta {
  id: string;
  createdAt: number;
  updatedAt: number;
  pinned: boolean;
  archived: boolean;
  /** Position in the manual order of pinned notes. */
  pinOrder?: number;
}

/** The note store's index snapshot, "index.json" of the service folder. */
export interface StoreSnapshot {
  version: 1;
  index: SearchSnapshot;
  meta: Record<string, ServiceMeta>;
  mtimes: Record<string, number>;
}

/** One trashed file; the trash index is a JSON list of them. */
export interface TrashEntry {
  id: string;
  originalPath: string;
  trashPath: string;
  deletedAt: number;
  title: string;
}

/** What an operation that the interface offers to undo answers. */
export interface UndoRecord {
  message: string;
  actionLabel: string;
  onAction: () => Promise<unknown>;
}

export interface RenameResult {
  from: string;
  to: string;
  /** The file's path changed. */
  renamed: boolean;
  /** Number of other notes whose links were rewritten. */
  updatedLinks: number;
}

export interface RenameStep {
  /** The note to rewrite. */
  path: string;
  /** Work file holding its new text. */
  next: string;
  /** Work file holding its text before the rename. */
  prev: string;
}

/** "rename.journal.json" of the service folder while a rename is in progress. */
export interface RenameJournal {
  id: string;
  from: string;
  to: string;
  steps: RenameStep[];
  /** Steps written so far; always 0 in the file. */
  committed: number;
  fileRenamed: boolean;
}

/** One other note to rewrite during a rename, with its new text. */
export interface RenameRewrite {
  path: string;
  body: string;
}

export interface FolderNode {
  path: string;
  name: string;
  children: FolderNode[];
  count: number;
  /** Set on the attachment folders only. */
  system?: true;
}

export interface PathMove {
  from: string;
  to: string;
}

export interface FolderMoveResult {
  to: string;
  updatedLinks: number;
  /** Every file moved, notes first. */
  moved: PathMove[];
}

export interface FolderDeleteResult {
  /** Notes moved to the trash. */
  trashed: string[];
  /** Notes moved to the parent folder. */
  moved: PathMove[];
  /**
   * The other files (attachments and the like) that left the folder: moved to the
   * trash with the notes, or into the parent folder (listed in `movedFiles` then).
   */
  removed: string[];
  /** The other files moved into the parent folder ("notes-to-parent" only). */
  movedFiles: PathMove[];
}

export type FolderDeleteMode = 'notes-to-trash' | 'notes-to-parent';

export interface WriteOptions {
  /** Raise the update time (default true). */
  touch?: boolean;
  /** The note is new: its creation time becomes now. */
  created?: boolean;
  /** Schedule the automatic rename to the title (default true). */
  scheduleRename?: boolean;
  /** Told the path once the text is on disk, before the write answers (the controller queues the change then). */
  written?: (path: string) => void;
  /**
   * Writes the stamped text in place of the page's atomic write (an import that sends many notes to
   * the host in one request); it must be as atomic, and reject when the text did not reach the disk.
   */
  writeFile?: (path: string, text: string) => Promise<void>;
  /**
   * The caller writes the snapshot (`persist`) once its run of writes ends, also when it fails (an
   * import of thousands of notes): no timer writes it in the middle of the run.
   */
  persistByCaller?: boolean;
}

export interface CreateOptions {
  folder?: string;
  title?: string;
  body?: string;
}

export interface NoteStoreOptions {
  /** The clock in milliseconds; the current time by default. */
  now?: () => number;
  /** "ru" unless given; selects the texts. */
  locale?: string;
  /** Delay of an automatic rename after a write; 2000 ms by default. */
  renameDelayMs?: number;
  /** Delay of the snapshot write after a change; 1500 ms by default. */
  persistDelayMs?: number;
  /**
   * The snapshot that an open makes (after a rebuild, or catching up with a stale snapshot) is
   * written a while after the open instead of before it answers; the application does this so that
   * the list does not wait for a large file. False by default.
   */
  snapshotInBackground?: boolean;
}

export type ChangeListener = (paths: string[]) => void;
