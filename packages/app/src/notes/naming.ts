/** File names from titles, unique names in a folder, and the service id of a path. */
import { fnv1a32, joinVaultPath, normalizeVaultPath } from '../vault';

/** Failure of every naming call once the name and its numbered forms are all taken. */
export const NAME_EXHAUSTED_TEXT = 'Не удалось подобрать имя файла';

const MAX_NAME_LENGTH = 120;
/** The longest file name the usual file systems take, in UTF-8 bytes. */
export const MAX_NAME_BYTES = 255;
const MAX_NUMBER = 9999;
/** Room the numbered form of a name needs: " 9999". */
const NUMBER_ROOM = ` ${MAX_NUMBER}`.length;
/** The longest extension a note takes; a name fits it, so encrypting a note keeps its stem. */
const NOTE_EXTENSION_ROOM = '.md.enc';
const UNTITLED_NAME = 'Без названия';
const RESERVED = /^(?:con|prn|aux|nul|com[1-9]|lpt[1-9])$/i;

const encoder = new TextEncoder();
let graphemes: Intl.Segmenter | null = null;

/**
 * The longest start of the text within both limits, cut between two characters as the reader
 * sees them: never inside a surrogate pair, nor between a letter and its combining marks.
 */
function cutName(text: string, maxUnits: number, maxBytes: number): string {
  if (text.length <= maxUnits && encoder.encode(text).length <= maxBytes) return text;
  graphemes ??= new Intl.Segmenter(undefined, { granularity: 'grapheme' });
  let end = 0;
  let bytes = 0;
  for (const { segment, index } of graphemes.segment(text)) {
    const size = encoder.encode(segment).length;
    if (index + segment.length > maxUnits || bytes + size > maxBytes) break;
    bytes += size;
    end = index + segment.length;
  }
  return text.slice(0, end);
}

/**
 * The file name the stem and extension make, the stem cut between whole characters so that the name
 * takes at most `maxBytes` in UTF-8 (a name that fits is kept as it is).
 */
export function fittedFileName(stem: string, extension: string, maxBytes: number): string {
  const room = Math.max(0, maxBytes - encoder.encode(extension).length);
  return `${cutName(stem, Number.MAX_SAFE_INTEGER, room).trimEnd()}${extension}`;
}

/** The characters a file name never holds, and the runs of blanks it holds as one. */
function cleanName(text: string): string {
  return text
    .replace(/[/\\:*?"<>|]/g, '-')
    .replace(/[\u0000-\u001f\u007f]/g, '')
    .replace(/\s+/g, ' ');
}

/** The UTF-8 bytes a name may take before its numbered form and the extension. */
function nameBytesFor(extension: string): number {
  return Math.max(0, MAX_NAME_BYTES - NUMBER_ROOM - encoder.encode(extension).length);
}

/**
 * A file name (without extension) for a title, safe on every file system the vault may live on.
 * It is at most 120 code units long, and short enough in UTF-8 bytes that the name, its numbered
 * form (" 9999") and the extension fit one file name of 255 bytes.
 */
export function fileNameFromTitle(title: string, extension: string = NOTE_EXTENSION_ROOM): string {
  let name = cleanName(title).trim();
  name = name.replace(/[.\s]+$/, '').replace(/^[.\s]+/, '');
  const cut = cutName(name, MAX_NAME_LENGTH, nameBytesFor(extension));
  if (cut !== name) name = cut.trimEnd();
  if (name === '') name = UNTITLED_NAME;
  if (RESERVED.test(name)) name = `${name} заметка`;
  return name;
}

/**
 * A title for `uniqueName` made of a stem, a blank and a suffix that is never cut: where the whole
 * does not fit the caps of `fileNameFromTitle` (its numbered form included), the stem is cut between
 * whole characters instead. A suffix too long to fit by itself leaves the whole to be cut as a title is.
 */
export function titleWithSuffix(stem: string, suffix: string, extension: string = NOTE_EXTENSION_ROOM): string {
  const tail = ` ${cleanName(suffix).trim()}`;
  const bytes = nameBytesFor(longerExtension(extension)) - encoder.encode(tail).length;
  const units = MAX_NAME_LENGTH - tail.length;
  if (bytes <= 0 || units <= 0) return `${stem}${tail}`;
  const head = cutName(cleanName(stem).trim(), units, bytes).trimEnd();
  return `${head}${tail}`.trimStart();
}

/** The key under which two paths name the same file on a file system that ignores letter case. */
export function pathKey(path: string): string {
  return normalizeVaultPath(path).toLowerCase();
}

/** The extension a name leaves room for: a note's name fits both of its extensions. */
function longerExtension(extension: string): string {
  return extension.length < NOTE_EXTENSION_ROOM.length && NOTE_EXTENSION_ROOM.startsWith(extension)
    ? NOTE_EXTENSION_ROOM
    : extension;
}

function candidateAt(folder: string, name: string, extension: string, n: number): string {
  return joinVaultPath(folder, n === 1 ? `${name}${extension}` : `${name} ${n}${extension}`);
}

/**
 * The first of the name, "name 2", … "name 9999" (each with the extension) in the
 * folder that equals `current` or that `taken` says is free.
 */
export function uniqueName(
  folder: string,
  title: string,
  extension: string,
  taken: (candidate: string) => boolean,
  current?: string,
): string {
  const name = fileNameFromTitle(title, longerExtension(extension));
  const own = current === undefined ? undefined : normalizeVaultPath(current);
  for (let n = 1; n <= MAX_NUMBER; n++) {
    const candidate = candidateAt(folder, name, extension, n);
    if (candidate === own || !taken(candidate)) return candidate;
  }
  throw new Error(NAME_EXHAUSTED_TEXT);
}

/** `uniqueName` with a test that has to look at the storage. */
export async function uniqueNameAsync(
  folder: string,
  title: string,
  extension: string,
  taken: (candidate: string) => boolean | Promise<boolean>,
  current?: string,
): Promise<string> {
  const name = fileNameFromTitle(title, longerExtension(extension));
  const own = current === undefined ? undefined : normalizeVaultPath(current);
  for (let n = 1; n <= MAX_NUMBER; n++) {
    const candidate = candidateAt(folder, name, extension, n);
    if (candidate === own || !(await taken(candidate))) return candidate;
  }
  throw new Error(NAME_EXHAUSTED_TEXT);
}

/** The service id of a path: fnv1a32 of the normal form in base 36, then its length in base 36. */
export function noteIdForPath(path: string): string {
  const normal = normalizeVaultPath(path);
  return fnv1a32(normal).toString(36) + normal.length.toString(36);
}

/** ".md.enc" for an encrypted note's path (letter case as written), else ".md". */
export function noteExtensionOf(path: string): string {
  return path.endsWith('.md.enc') ? '.md.enc' : '.md';
}
