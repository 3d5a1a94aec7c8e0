/**
 * A WebDAV listing as the listing worker hands it to the page: the texts of all entries joined into
 * a few long strings with their lengths beside them, and the numbers in typed arrays, so that the
 * page's thread receives a handful of values instead of tens of thousands of small objects.
 */
import type { RemoteEntry } from './backend';
import type { Multistatus } from './propfind';

export interface PackedListing {
  paths: string;
  pathLengths: Uint32Array;
  etags: string;
  etagLengths: Uint32Array;
  mtimes: Float64Array;
  sizes: Float64Array;
  folders: string;
  folderLengths: Uint32Array;
  /** The message of a folder's href that could not be decoded. */
  folderError?: string;
  /** Whether some entry stands its modification time in for an etag (the server lists none). */
  dated: boolean;
}

function joinTexts(texts: readonly string[]): [string, Uint32Array] {
  const lengths = new Uint32Array(texts.length);
  for (let i = 0; i < texts.length; i++) lengths[i] = texts[i].length;
  return [texts.join(''), lengths];
}

function splitTexts(joined: string, lengths: Uint32Array): string[] {
  const out = new Array<string>(lengths.length);
  let at = 0;
  for (let i = 0; i < lengths.length; i++) {
    out[i] = joined.slice(at, at + lengths[i]);
    at += lengths[i];
  }
  return out;
}

export function packListing(read: Multistatus): PackedListing {
  const { entries } = read;
  const [paths, pathLengths] = joinTexts(entries.map((entry) => entry.path));
  const [etags, etagLengths] = joinTexts(entries.map((entry) => entry.etag));
  const [folders, folderLengths] = joinTexts(read.folders);
  const mtimes = new Float64Array(entries.length);
  const sizes = new Float64Array(entries.length);
  let dated = false;
  for (let i = 0; i < entries.length; i++) {
    mtimes[i] = entries[i].mtime;
    sizes[i] = entries[i].size;
    if (!dated && entries[i].etag === String(entries[i].mtime)) dated = true;
  }
  const packed: PackedListing = { paths, pathLengths, etags, etagLengths, mtimes, sizes, folders, folderLengths, dated };
  if (read.folderError !== undefined) packed.folderError = read.folderError instanceof Error ? read.folderError.message : String(read.folderError);
  return packed;
}

/** The buffers a packed listing can hand over without copying. */
export function packedBuffers(packed: PackedListing): ArrayBuffer[] {
  return [packed.pathLengths, packed.etagLengths, packed.mtimes, packed.sizes, packed.folderLengths].map((array) => array.buffer as ArrayBuffer);
}

/** The entries and folders again, as `parseMultistatus` gave them in the worker. */
export function unpackListing(packed: PackedListing): Multistatus {
  const paths = splitTexts(packed.paths, packed.pathLengths);
  const etags = splitTexts(packed.etags, packed.etagLengths);
  const entries = new Array<RemoteEntry>(paths.length);
  for (let i = 0; i < paths.length; i++) entries[i] = { path: paths[i], etag: etags[i], mtime: packed.mtimes[i], size: packed.sizes[i] };
  const read: Multistatus = { entries, folders: splitTexts(packed.folders, packed.folderLengths), dated: packed.dated };
  if (packed.folderError !== undefined) read.folderError = new URIError(packed.folderError);
  return read;
}

/** A copy that stays whole when the listing's buffers are handed over. */
export function copyPacked(packed: PackedListing): PackedListing {
  return {
    ...packed,
    pathLengths: packed.pathLengths.slice(),
    etagLengths: packed.etagLengths.slice(),
    mtimes: packed.mtimes.slice(),
    sizes: packed.sizes.slice(),
    folderLengths: packed.folderLengths.slice(),
  };
}

function sameArray(a: ArrayLike<number>, b: ArrayLike<number>): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (!Object.is(a[i], b[i])) return false;
  return true;
}

/** Whether two packed listings hold the same entries and folders in the same order. */
export function samePacked(a: PackedListing, b: PackedListing): boolean {
  return (
    a.paths === b.paths &&
    a.etags === b.etags &&
    a.folders === b.folders &&
    a.dated === b.dated &&
    a.folderError === b.folderError &&
    sameArray(a.pathLengths, b.pathLengths) &&
    sameArray(a.etagLengths, b.etagLengths) &&
    sameArray(a.folderLengths, b.folderLengths) &&
    sameArray(a.mtimes, b.mtimes) &&
    sameArray(a.sizes, b.sizes)
  );
}
