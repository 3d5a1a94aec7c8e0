/**
 * Evernote export files (ENEX) as an import bundle: one Markdown note per note element, its
 * resources as attachments in their kind folders linked at the end, its tags as hashtags. The file
 * is read note by note, straight from its bytes, and every search runs forward, so a file of
 * hundreds of megabytes is neither copied into one text nor scanned more than once per step. The
 * notes come one at a time (`enexPieces`), each with the attachments no earlier note brought, so an
 * import can write them as they come and hold no more than the notes on their way to the disk.
 */
import { isoDate, markdownLinkTarget } from '../model';
import { attachmentKindFolder, pathKey } from '../notes';
import { fromBase64, shortContentHash } from '../vault';
import { collectPieces, decodeImportText, type ImportBundle, type ImportPiece } from './bundle';
import { DistinctContents, type ContentDigest } from './distinct';
import { sha256Digest, streamedNoteElements, type ChosenBlob } from './enex-stream';
import { cutNote, indexIn, type CutBytes, type Scratch } from './enex-bytes';
import { enmlToMarkdown } from './enml';
import { bareElementTexts, decodeXmlEntities, enexElementText, findElement } from './xml-text';

export const NO_ENEX_NOTES_TEXT = 'В файле .enex не найдено ни одной заметки';
const UNTITLED = 'Без названия';

export const enexMimeExtensions: Readonly<Record<string, string>> = Object.freeze({
  'image/png': '.png',
  'image/jpeg': '.jpg',
  'image/gif': '.gif',
  'image/webp': '.webp',
  'application/pdf': '.pdf',
});

/** "YYYYMMDDTHHMMSS" with an optional "Z" is UTC; other texts as the platform reads dates; else now. */
export function parseEnexDate(text: string, now: () => number = Date.now): number {
  const trimmed = text.trim();
  const compact = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})Z?$/.exec(trimmed);
  if (compact !== null) {
    const [, y, mo, d, h, mi, s] = compact.map(Number);
    return Date.UTC(y, mo - 1, d, h, mi, s);
  }
  const parsed = Date.parse(trimmed);
  return Number.isNaN(parsed) || parsed === 0 ? now() : parsed;
}

const NOTE_OPEN = [...'<note>'].map((ch) => ch.charCodeAt(0));
const NOTE_CLOSE = [...'</note>'].map((ch) => ch.charCodeAt(0));

/**
 * A note element's text, and the same text made again from the input when it is asked for later.
 * Read from bytes, the text may lack its resources' base64: `cuts` then makes each one's bytes, by
 * where its data content stands in the text.
 */
interface NoteElement {
  text: string;
  again: () => string;
  cuts: Map<number, CutBytes> | null;
}

/** Each note element, "<note>" to the nearest "</note>", in order. */
function* noteElements(input: Uint8Array | string): Generator<NoteElement> {
  if (typeof input === 'string') {
    for (let span = findElement(input, 'note', 0, true); span !== null; span = findElement(input, 'note', span.end, true)) {
      const { start, end } = span;
      yield { text: input.slice(start, end), again: () => input.slice(start, end), cuts: null };
    }
    return;
  }
  for (let from = 0; ; ) {
    const start = indexIn(input, NOTE_OPEN, from, input.length);
    if (start < 0) return;
    const close = indexIn(input, NOTE_CLOSE, start + NOTE_OPEN.length, input.length);
    if (close < 0) return;
    const end = close + NOTE_CLOSE.length;
    from = end;
    yield elementOf(input.subarray(start, end));
  }
}

/** The note element of these bytes, its resources' base64 cut out where it can be. */
function elementOf(bytes: Uint8Array): NoteElement {
  const again = () => decodeImportText(bytes);
  const cut = cutNote(bytes, 0, bytes.length);
  return cut === null ? { text: again(), again, cuts: null } : { text: cut.text, again, cuts: cut.cuts };
}

/**
 * The content element's text: the inside of its CDATA sections, or its text with entities decoded.
 * A content that holds "]]>" itself comes as several sections ("…]]]]><![CDATA[>…"), joined here.
 */
function contentOf(note: string): string {
  const content = enexElementText(note, 'content');
  if (content === null) return '';
  if (!content.includes('<![CDATA[')) return decodeXmlEntities(content);
  const parts: string[] = [];
  let at = 0;
  for (let open = content.indexOf('<![CDATA[', at); open >= 0; open = content.indexOf('<![CDATA[', at)) {
    const between = content.slice(at, open).trim();
    if (between !== '') parts.push(decodeXmlEntities(between));
    const close = content.indexOf(']]>', open + 9);
    parts.push(content.slice(open + 9, close < 0 ? content.length : close));
    at = close < 0 ? content.length : close + 3;
  }
  return parts.join('');
}

/**
 * The extension a resource's file name gives, with its dot: the letters and digits right after its
 * last dot (a name like "scan.pdf?dl=1" gives ".pdf"); null when there are none.
 */
function fileNameExtension(fileName: string): string | null {
  const dot = fileName.lastIndexOf('.');
  if (dot < 0) return null;
  const extension = /^[\p{L}\p{N}]{1,16}/u.exec(fileName.slice(dot + 1));
  return extension === null ? null : `.${extension[0]}`;
}

/** "[" and "]" of a link's text escaped, line breaks as blanks. */
function linkText(text: string): string {
  return text.replace(/[\r\n]+/g, ' ').replace(/[[\]\\]/g, (ch) => `\\${ch}`);
}

/** What the notes of one import share: the attachments by content, so the same bytes are stored once. */
export interface EnexImport {
  contents: DistinctContents;
  /** The `pathKey` of every attachment path given, so that other bytes never get a path twice. */
  paths: Set<string>;
}

export function newEnexImport(digest: ContentDigest | null = null): EnexImport {
  return { contents: new DistinctContents(digest), paths: new Set() };
}

export const ENCRYPTED_WARNING = 'зашифрованный фрагмент Evernote не расшифрован, он оставлен в заметке как есть';

/**
 * The attachment's path: the one given to the same bytes earlier in the import, or a new one of the
 * note's date and the content's hash (numbered when other bytes with the same short hash took it),
 * the bytes then added to the piece. `load` makes the bytes again, so the import need not keep them.
 */
function storeAttachment(piece: ImportPiece, shared: EnexImport, date: string, data: Uint8Array, extension: string, load: (() => Uint8Array) | null): string {
  const hash = shortContentHash(data);
  const known = shared.contents.pathOf(data, hash);
  if (known !== null) return known;
  const folder = attachmentKindFolder(extension);
  let path = `${folder}/${date}_${hash}${extension}`;
  for (let n = 2; shared.paths.has(pathKey(path)); n++) path = `${folder}/${date}_${hash} ${n}${extension}`;
  shared.paths.add(pathKey(path));
  const kept = shared.contents.add(data, path, hash, load);
  piece.assets.push({ relativePath: path, data, own: !kept });
  return path;
}

/**
 * Makes the bytes of the note's resource at the index (among its resource elements) again, for
 * comparing. Built out here so that it holds the way to the note's text and nothing of the note.
 */
function resourceLoader(again: () => string, index: number): () => Uint8Array {
  return () => {
    const data = enexElementText(bareElementTexts(again(), 'resource')[index] ?? '', 'data');
    return data === null ? new Uint8Array(0) : fromBase64(data);
  };
}

/**
 * One note element as a note, with the attachments it brings that no earlier note of the import did.
 * With `counting` (a pass that keeps only the names and warnings) the resources are decoded into its
 * scratch buffer, the content is converted only when it may hold an image or an encrypted part, and
 * the note's text is left empty.
 */
function convertNote(element: NoteElement, now: () => number, shared: EnexImport, counting: Scratch | null): ImportPiece {
  const note = element.text;
  const piece: ImportPiece = { note: null, assets: [], warnings: [] };
  const titleText = enexElementText(note, 'title');
  const title = titleText === null ? UNTITLED : decodeXmlEntities(titleText);
  const created = enexElementText(note, 'created');
  const date = isoDate(created === null ? now() : parseEnexDate(created, now));
  let encrypted = 0;
  const content = contentOf(note);
  let markdown = counting !== null && !/data:|en-crypt/i.test(content) ? '' : enmlToMarkdown(content, {
    // Images inside the content are rare and small: their bytes are kept for comparing.
    dataImage: (mime, data) => (data.length === 0 ? null : storeAttachment(piece, shared, date, data, enexMimeExtensions[mime] ?? '.bin', null)),
    encrypted: () => {
      encrypted++;
    },
  });
  if (encrypted > 0) piece.warnings.push(`${title}: ${ENCRYPTED_WARNING}`);
  let index = -1;
  for (let span = findElement(note, 'resource', 0, true); span !== null; span = findElement(note, 'resource', span.end, true)) {
    index++;
    const resource = note.slice(span.contentStart, span.contentEnd);
    const data = findElement(resource, 'data');
    if (data === null) continue;
    const cut = element.cuts?.get(span.contentStart + data.contentStart);
    const bytes = cut !== undefined ? cut(counting ?? undefined) : fromBase64(resource.slice(data.contentStart, data.contentEnd));
    const mime = decodeXmlEntities(enexElementText(resource, 'mime') ?? 'application/octet-stream');
    const fileNameText = enexElementText(resource, 'file-name');
    const fileName = fileNameText === null ? null : decodeXmlEntities(fileNameText);
    // A file name without a dot (or with nothing usable after it) gives no extension; the MIME type's stands in then.
    const extension = (fileName === null ? null : fileNameExtension(fileName)) ?? enexMimeExtensions[mime] ?? '.bin';
    const path = storeAttachment(piece, shared, date, bytes, extension, cut ?? resourceLoader(element.again, index));
    if (counting !== null) continue;
    const name = path.slice(path.lastIndexOf('/') + 1);
    markdown += `\n\n${mime.startsWith('image/') ? '!' : ''}[${linkText(fileName ?? name)}](${markdownLinkTarget(path)})`;
  }
  const path = `${title.replace(/[/\\:*?<>|"]/g, '-')}.md`;
  // A pass that counts needs the note's name alone.
  if (counting !== null) {
    piece.note = { relativePath: path, body: '' };
    return piece;
  }
  const tags = bareElementTexts(note, 'tag').map((tag) => decodeXmlEntities(tag.trim()));
  const tagLine = tags.length === 0 ? '' : `\n\n${tags.map((tag) => `#${tag.replace(/\s+/g, '-')}`).join(' ')}`;
  piece.note = { relativePath: path, body: `# ${title}\n\n${markdown.trim()}${tagLine}\n` };
  return piece;
}

/** The notes of one export file, one at a time: each is converted when it is asked for. */
export function* enexPieces(
  input: Uint8Array | string,
  now: () => number = Date.now,
  shared: EnexImport = newEnexImport(),
  counting: Scratch | null = null,
): Generator<ImportPiece> {
  for (const element of noteElements(input)) yield convertNote(element, now, shared, counting);
}

/**
 * The notes of several export files, one at a time, attachments shared between them stored once. A
 * file without notes says so, under its own name when there are several files. With `countOnly`
 * the pieces carry their names and warnings only (see `ImportBundle.pieces`).
 */
export function* enexFilesPieces(
  files: readonly [string, Uint8Array | string][],
  now: () => number = Date.now,
  countOnly = false,
): Generator<ImportPiece> {
  const shared = newEnexImport();
  const counting = countOnly ? { buffer: new Uint8Array(0) } : null;
  for (const [path, input] of files) {
    let notes = 0;
    for (const piece of enexPieces(input, now, shared, counting)) {
      notes++;
      yield piece;
    }
    if (notes === 0) yield noNotesPiece(files.length, path);
  }
}

/** A file without notes says so, under its own name when there are several files. */
function noNotesPiece(files: number, path: string): ImportPiece {
  return { note: null, assets: [], warnings: [files === 1 ? NO_ENEX_NOTES_TEXT : `${path}: ${NO_ENEX_NOTES_TEXT}`] };
}

/**
 * The notes of export files chosen as files, one at a time, each file read in slices as the notes
 * are asked for: neither the files nor the attachments met before are held (they are told apart by
 * their digests). The same pieces `enexFilesPieces` gives for the files' bytes.
 */
export async function* enexChosenPieces(
  files: readonly [string, ChosenBlob][],
  now: () => number = Date.now,
  countOnly = false,
): AsyncGenerator<ImportPiece> {
  const shared = newEnexImport(await sha256Digest());
  const counting = countOnly ? { buffer: new Uint8Array(0) } : null;
  for (const [path, file] of files) {
    let notes = 0;
    for await (const bytes of streamedNoteElements(file, path)) {
      notes++;
      yield convertNote(elementOf(bytes), now, shared, counting);
    }
    if (notes === 0) yield noNotesPiece(files.length, path);
  }
}

export function importEnex(input: Uint8Array | string, now: () => number = Date.now, shared: EnexImport = newEnexImport()): ImportBundle {
  const bundle = collectPieces(enexPieces(input, now, shared));
  if (bundle.notes.length === 0) bundle.warnings.push(NO_ENEX_NOTES_TEXT);
  return bundle;
}

/** Several export files as one import, every converted note and attachment held in the bundle. */
export function importEnexFiles(files: readonly [string, Uint8Array][], now: () => number = Date.now): ImportBundle {
  return collectPieces(enexFilesPieces(files, now));
}
