/**
 * Evernote export files (ENEX) as an import bundle: one Markdown note per note element, its
 * resources as attachments in their kind folders linked at the end, its tags as hashtags. The file
 * is read note by note, straight from its bytes, and every search runs forward, so a file of
 * hundreds of megabytes is neither copied into one text nor scanned more than once per step.
 */
import { isoDate, markdownLinkTarget } from '../model';
import { attachmentKindFolder } from '../notes';
import { fromBase64, shortContentHash } from '../vault';
import { decodeImportText, emptyImportBundle, type ImportBundle } from './bundle';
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

function indexOfBytes(bytes: Uint8Array, needle: readonly number[], from: number): number {
  for (let at = bytes.indexOf(needle[0], from); at >= 0; at = bytes.indexOf(needle[0], at + 1)) {
    let i = 1;
    while (i < needle.length && bytes[at + i] === needle[i]) i++;
    if (i === needle.length) return at;
  }
  return -1;
}

/** The text of each note element, "<note>" to the nearest "</note>", in order. */
function* noteElements(input: Uint8Array | string): Generator<string> {
  if (typeof input === 'string') {
    for (let span = findElement(input, 'note', 0, true); span !== null; span = findElement(input, 'note', span.end, true)) {
      yield input.slice(span.start, span.end);
    }
    return;
  }
  for (let from = 0; ; ) {
    const start = indexOfBytes(input, NOTE_OPEN, from);
    if (start < 0) return;
    const close = indexOfBytes(input, NOTE_CLOSE, start + NOTE_OPEN.length);
    if (close < 0) return;
    from = close + NOTE_CLOSE.length;
    yield decodeImportText(input.subarray(start, from));
  }
}

/** The content element's text: the inside of its CDATA section, or its text with entities decoded. */
function contentOf(note: string): string {
  const content = enexElementText(note, 'content');
  if (content === null) return '';
  const open = content.indexOf('<![CDATA[');
  if (open >= 0) {
    const close = content.indexOf(']]>', open + 9);
    return content.slice(open + 9, close < 0 ? content.length : close);
  }
  return decodeXmlEntities(content);
}

function convertNote(note: string, bundle: ImportBundle, now: () => number): void {
  const titleText = enexElementText(note, 'title');
  const title = titleText === null ? UNTITLED : decodeXmlEntities(titleText);
  const created = enexElementText(note, 'created');
  const date = isoDate(created === null ? now() : parseEnexDate(created, now));
  const tags = bareElementTexts(note, 'tag').map((tag) => decodeXmlEntities(tag.trim()));
  let markdown = enmlToMarkdown(contentOf(note));
  for (const resource of bareElementTexts(note, 'resource')) {
    const data = enexElementText(resource, 'data');
    if (data === null) continue;
    const bytes = fromBase64(data);
    const mime = decodeXmlEntities(enexElementText(resource, 'mime') ?? 'application/octet-stream');
    const fileNameText = enexElementText(resource, 'file-name');
    const fileName = fileNameText === null ? null : decodeXmlEntities(fileNameText);
    // A file name without a dot gives no extension; the MIME type's extension stands in then.
    const dot = fileName === null ? -1 : fileName.lastIndexOf('.');
    const extension = fileName !== null && dot >= 0 ? fileName.slice(dot) : (enexMimeExtensions[mime] ?? '.bin');
    const name = `${date}_${shortContentHash(bytes)}${extension}`;
    const path = `${attachmentKindFolder(extension)}/${name}`;
    bundle.assets.push({ relativePath: path, data: bytes });
    markdown += `\n\n${mime.startsWith('image/') ? '!' : ''}[${fileName ?? name}](${markdownLinkTarget(path)})`;
  }
  const tagLine = tags.length === 0 ? '' : `\n\n${tags.map((tag) => `#${tag.replace(/\s+/g, '-')}`).join(' ')}`;
  const path = `${title.replace(/[/\\:*?<>|"]/g, '-')}.md`;
  bundle.notes.push({ relativePath: path, body: `# ${title}\n\n${markdown.trim()}${tagLine}\n` });
}

export function importEnex(input: Uint8Array | string, now: () => number = Date.now): ImportBundle {
  const bundle = emptyImportBundle();
  for (const note of noteElements(input)) convertNote(note, bundle, now);
  if (bundle.notes.length === 0) bundle.warnings.push(NO_ENEX_NOTES_TEXT);
  return bundle;
}
