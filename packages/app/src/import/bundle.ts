/** What a source converter hands to the import: notes, attachments and warnings, nothing written yet. */
import { isServicePath, normalizeVaultPath, parentPathOf } from '../vault';

export interface ImportNote {
  /** Vault-relative, ending in ".md". */
  relativePath: string;
  body: string;
}

export interface ImportAsset {
  relativePath: string;
  data: Uint8Array;
  /** The bytes are the converter's own and held nowhere else: the import lets them go once written. */
  own?: boolean;
}

export type ImportSkipReason = 'no-access' | 'unreadable' | 'too-large';

export interface ImportSkip {
  /** The path inside the bundle. */
  path: string;
  reason: ImportSkipReason;
}

export interface ImportBundle {
  notes: ImportNote[];
  assets: ImportAsset[];
  /** Shown to the user after the import. */
  warnings: string[];
  /** Distinct folders that hold files, for the preview. */
  folders: number;
  /** Links changed during conversion; absent counts as 0. */
  linksRewritten?: number;
  /**
   * Chosen files left out before conversion (too large to import, or unreadable, as a folder below
   * the picked one may be): the import counts them as skipped. Their texts are among the warnings.
   */
  skips?: ImportSkip[];
  /**
   * Set for a bundle converted again as it is written, note by note: `notes` and `assets` then hold
   * their paths only (empty texts and bytes), for the counts and the names, and `pieces` gives the
   * same notes and attachments again in the same order, each note after the attachments it brings.
   * Asked with `countOnly`, the pieces need be right in their paths and warnings alone: their texts
   * may be short of the note's and their bytes may change with the next piece.
   */
  pieces?: (countOnly?: boolean) => Iterable<ImportPiece> | AsyncIterable<ImportPiece>;
}

/** One note of a converter that goes note by note, with the attachments no earlier note brought. */
export interface ImportPiece {
  /** Null for a piece that only carries warnings. */
  note: ImportNote | null;
  assets: ImportAsset[];
  warnings: string[];
}

/** Every piece held in one bundle. */
export function collectPieces(pieces: Iterable<ImportPiece>): ImportBundle {
  const bundle = emptyImportBundle();
  for (const piece of pieces) {
    bundle.assets.push(...piece.assets);
    if (piece.note !== null) bundle.notes.push(piece.note);
    bundle.warnings.push(...piece.warnings);
  }
  return bundle;
}

const NO_BYTES = new Uint8Array(0);

/**
 * A bundle that converts its pieces again while it is written: one pass now for the counts, the
 * names and the warnings (each piece let go as soon as it is counted), the texts and bytes made
 * again by `applyImport`. `pieces` must give the same pieces each time it is called.
 */
export function piecewiseBundle(pieces: (countOnly?: boolean) => Iterable<ImportPiece>): ImportBundle {
  const bundle = emptyImportBundle();
  for (const piece of pieces(true)) countPiece(bundle, piece);
  bundle.pieces = pieces;
  return bundle;
}

/** `piecewiseBundle` of pieces that come asynchronously (read from a file as they are asked for). */
export async function piecewiseBundleAsync(pieces: (countOnly?: boolean) => AsyncIterable<ImportPiece>): Promise<ImportBundle> {
  const bundle = emptyImportBundle();
  for await (const piece of pieces(true)) countPiece(bundle, piece);
  bundle.pieces = pieces;
  return bundle;
}

/** The piece's names and warnings in the bundle, without its texts and bytes. */
function countPiece(bundle: ImportBundle, piece: ImportPiece): void {
  for (const asset of piece.assets) bundle.assets.push({ relativePath: asset.relativePath, data: NO_BYTES });
  if (piece.note !== null) bundle.notes.push({ relativePath: piece.note.relativePath, body: '' });
  bundle.warnings.push(...piece.warnings);
}

/** Where the notes come from: the keys of the import screen's source list. */
export type ImportSource = 'obsidian' | 'bear' | 'notion' | 'evernote' | 'folder';

export const importSources: readonly ImportSource[] = Object.freeze(['obsidian', 'bear', 'notion', 'evernote', 'folder']);

export function emptyImportBundle(): ImportBundle {
  return { notes: [], assets: [], warnings: [], folders: 0 };
}

/** A note file by its name: ".md", ".markdown" or ".txt" in any case. */
export function isImportableNote(name: string): boolean {
  return /\.(?:md|markdown|txt)$/i.test(name);
}

/** The note's path with a final ".markdown" or ".txt" (any case) turned into ".md". */
export function asNotePath(path: string): string {
  return path.replace(/\.(?:markdown|txt)$/i, '.md');
}

/**
 * Folders of other applications and of this one (.obsidian, .trash, .pernoka in any case,
 * __MACOSX exactly) anywhere in the raw path, and a last segment .DS_Store.
 */
const SKIPPED_FOLDER = /(?:^|\/)(?:\.obsidian|\.trash|\.pernoka)\//i;
const MACOS_FOLDER = /(?:^|\/)__MACOSX\//;
const MACOS_FILE = /(?:^|\/)\.DS_Store$/;

export function isSkippedImportPath(path: string): boolean {
  return SKIPPED_FOLDER.test(path) || MACOS_FOLDER.test(path) || MACOS_FILE.test(path);
}

/** What Bear and Notion archives carry besides their content. */
export function isArchiveLitter(path: string): boolean {
  return path.includes('__MACOSX/') || path.endsWith('.DS_Store');
}

const decoder = new TextDecoder('utf-8', { ignoreBOM: true });

/** UTF-8 text of a file, malformed bytes as U+FFFD, one leading byte-order mark removed. */
export function decodeImportText(bytes: Uint8Array): string {
  const text = decoder.decode(bytes);
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

/**
 * A converted path in normal form, or null when nothing is left of it or it lands in the service
 * folder (an archive's "a/../.pernoka/…" collapses there once normalised).
 */
export function admittedPath(path: string): string | null {
  const normal = normalizeVaultPath(path);
  if (normal === '' || isServicePath(normal)) return null;
  return normal;
}

/** Counts the distinct parent folders of the paths (the top of the vault counts as none). */
export class FolderCount {
  private readonly seen = new Set<string>();

  add(path: string): void {
    const parent = parentPathOf(path);
    if (parent !== '') this.seen.add(parent);
  }

  get size(): number {
    return this.seen.size;
  }
}
