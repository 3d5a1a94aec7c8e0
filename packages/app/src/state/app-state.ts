/** The whole application state: one record, replaced on every change, never changed in place. */
import type { Locale } from '../i18n';
import type { NoteRecord } from '../model';
import type { AttachmentFile, FolderNode, TrashEntry } from '../notes';
import type { SearchHit, TagCount } from '../search';
import type { Route } from './route';

export type SyncStateName = 'offline' | 'syncing' | 'synced' | 'error';

/**
 * What the sync indicator shows. After a sync run it is the run's result as a whole (its counters
 * and messages); after a refresh the engine's status, or the previous record without an engine.
 */
export interface SyncStatusRecord {
  state: SyncStateName;
  lastSyncAt: number | null;
  noteCount: number;
  /** Bytes known to the sync state. */
  bytes: number;
  /** Number of queued changes, once set. */
  pending?: number;
  /** Text of the failure, once set. */
  error?: string;
  pushed?: number;
  pulled?: number;
  merged?: number;
  conflicts?: number;
  messages?: string[];
  ignored?: number;
  removed?: number;
}

export type LibraryScope = 'all' | 'pinned' | 'archive';
export type SortMode = 'updated' | 'created' | 'title' | 'manual';
export type BackendId = 'local' | 'webdav' | 'yandex' | 'pernoka';

/** The connect step of a target asked for (the folder picker, or the WebDAV form with these fields). */
export interface SyncConnectRequest {
  target: 'local' | 'webdav';
  url: string;
  user: string;
}
export type ForcedScreenState = 'empty' | 'loading' | 'offline' | 'error' | 'locked' | 'normal';

export interface AccountInfo {
  email: string;
  marketingOptIn: boolean;
  analyticsOptIn: boolean;
}

export interface DebugState {
  forceState: ForcedScreenState | null;
  /** Set and shown only by the debug panel; read by nothing else. */
  forceSyncBackend: BackendId | null;
}

/** An encrypted note open in plain text. */
export interface UnlockedNote {
  body: string;
  /** The note's key (a key object of the note cipher). */
  key: unknown;
  unlockedAt: number;
  lockAt: number;
}

export interface FeedbackPrompt {
  entry: 'error' | 'sync_conflict' | 'slow_op';
  context?: Record<string, unknown>;
}

/** The vault folder as a host that manages folders itself describes it; always null on the desktop. */
export interface VaultLocation {
  kind: string;
  writeMode: 'atomic' | 'staged' | 'direct';
  label: string;
  detail?: string;
}

export interface AppState {
  booting: boolean;
  locale: Locale;
  route: Route;
  /** Back stack, oldest first, at most 20 routes. */
  stack: Route[];
  notes: NoteRecord[];
  folders: FolderNode[];
  tags: TagCount[];
  /** Newest first. */
  trash: TrashEntry[];
  folderFiles: AttachmentFile[];
  scope: LibraryScope;
  folder: string | null;
  /** Without "#". */
  tag: string | null;
  /** Sort mode per folder; "" stands for all notes. */
  sortByFolder: Record<string, SortMode>;
  query: string;
  results: SearchHit[];
  /** The last 8 remembered queries, newest first. */
  recentQueries: string[];
  /** The last 5 opened notes, most recent first. */
  lastOpened: string[];
  sync: SyncStatusRecord;
  vaultError: string | null;
  backendId: BackendId | null;
  backendChoice: BackendId | null;
  cloudNeedsSignIn: boolean;
  /** The sync page opens this target's connect step, then clears it. */
  syncConnect: SyncConnectRequest | null;
  cloudSyncDisabled: boolean;
  online: boolean;
  expandedFolders: string[];
  libraryOpen: boolean;
  paletteOpen: boolean;
  infoOpen: boolean;
  focusMode: boolean;
  rawMode: boolean;
  debugOpen: boolean;
  shareOpen: boolean;
  /** Encrypted note whose remove-encryption dialog is open. */
  decrypting: string | null;
  /** The first note after onboarding is open. */
  firstRun: boolean;
  account: AccountInfo | null;
  vaultLocation: VaultLocation | null;
  unlocked: Record<string, UnlockedNote>;
  failedAttempts: number;
  /** Milliseconds since 1970 before which no unlock is tried. */
  lockedUntil: number;
  debug: DebugState;
  /** Shown in the sync indicator: the last sync, save or vault failure. */
  syncError: string | null;
  authError: string | null;
  authBusy: boolean;
  feedbackPrompt: FeedbackPrompt | null;
  quickNoteOpen: boolean;
}

export function initialSyncStatus(): SyncStatusRecord {
  return { state: 'offline', lastSyncAt: null, noteCount: 0, bytes: 0 };
}

export function initialAppState(locale: Locale): AppState {
  return {
    booting: true,
    locale,
    route: { name: 'list' },
    stack: [],
    notes: [],
    folders: [],
    tags: [],
    trash: [],
    folderFiles: [],
    scope: 'all',
    folder: null,
    tag: null,
    sortByFolder: {},
    query: '',
    results: [],
    recentQueries: [],
    lastOpened: [],
    sync: initialSyncStatus(),
    vaultError: null,
    backendId: null,
    backendChoice: null,
    cloudNeedsSignIn: false,
    syncConnect: null,
    cloudSyncDisabled: false,
    online: true,
    expandedFolders: [],
    libraryOpen: false,
    paletteOpen: false,
    infoOpen: false,
    focusMode: false,
    rawMode: false,
    debugOpen: false,
    shareOpen: false,
    decrypting: null,
    firstRun: false,
    account: null,
    vaultLocation: null,
    unlocked: {},
    failedAttempts: 0,
    lockedUntil: 0,
    debug: { forceState: null, forceSyncBackend: null },
    syncError: null,
    authError: null,
    authBusy: false,
    feedbackPrompt: null,
    quickNoteOpen: false,
  };
}
