/**
 * Reading a PROPFIND answer (a WebDAV multistatus document) by its elements' text, whatever the
 * namespace prefixes: one entry per file, paths relative to the base collection.
 */
import { normalizeVaultPath } from '../vault';
import type { RemoteEntry } from './backend';

export const PROPFIND_BODY = [
  '<?xml version="1.0" encoding="utf-8"?>',
  '<d:propfind xmlns:d="DAV:"><d:prop>',
  '<d:getetag/><d:getlastmodified/><d:getcontentlength/><d:resourcetype/>',
  '</d:prop></d:propfind>',
].join('\n');

/** Removes a leading "W/", every double quote, and white space around. */
export function cleanEtag(value: string | null | undefined): string {
  if (value === null || value === undefined) return '';
  return value.trim().replace(/^W\//, '').replace(/"/g, '').trim();
}

const PREFIX = '(?:[A-Za-z0-9]+:)?';
const RESPONSE = new RegExp(`<${PREFIX}response(?=[\\s>])[^>]*>([\\s\\S]*?)</${PREFIX}response\\s*>`, 'g');
const COLLECTION = new RegExp(`<${PREFIX}collection(?=[\\s/>])`);

const ENTITIES: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

/** The XML escapes of a text ("&amp;", "&#x41;"): a file name holding "&" arrives escaped. */
function unescapeXml(text: string): string {
  if (!text.includes('&')) return text;
  return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[a-z]+);/g, (whole, name: string) => {
    if (name.startsWith('#x')) return String.fromCodePoint(parseInt(name.slice(2), 16));
    if (name.startsWith('#')) return String.fromCodePoint(parseInt(name.slice(1), 10));
    return ENTITIES[name] ?? whole;
  });
}

/**
 * The trimmed text of the first element of the name (any prefix, attributes allowed) up to the
 * nearest closing tag of that name; null when absent or self-closing.
 */
export function elementText(xml: string, name: string): string | null {
  const [openTag, closeTag] = tagPatterns(name);
  const open = openTag.exec(xml);
  if (open === null || open[1] === '/') return null;
  const start = open.index + open[0].length;
  closeTag.lastIndex = start;
  const close = closeTag.exec(xml);
  if (close === null) return null;
  return unescapeXml(xml.slice(start, close.index).trim());
}

const patterns = new Map<string, [RegExp, RegExp]>();

/** The opening and closing tag patterns of an element name, made once. */
function tagPatterns(name: string): [RegExp, RegExp] {
  let found = patterns.get(name);
  if (found === undefined) {
    found = [new RegExp(`<${PREFIX}${name}(?=[\\s/>])[^>]*?(/?)>`), new RegExp(`</${PREFIX}${name}\\s*>`, 'g')];
    patterns.set(name, found);
  }
  return found;
}

/** The path part of a base address, percent-decoded, without trailing "/". */
export function basePathOf(baseUrl: string): string {
  return decodeURIComponent(new URL(baseUrl).pathname).replace(/\/+$/, '');
}

/** The vault path of an href: its path part, percent-decoded, without the base path; a malformed escape throws. */
function hrefPath(href: string, basePath: string): string {
  let path = decodeURIComponent(/^[a-z][a-z0-9+.-]*:\/\//i.test(href) ? new URL(href).pathname : href);
  if (path === basePath || path.startsWith(`${basePath}/`)) path = path.slice(basePath.length);
  return normalizeVaultPath(path);
}

/** The folders (below the base collection) a multistatus answer names. */
export function parsePropfindFolders(xml: string, baseUrl: string): string[] {
  return foldersOf(parseMultistatus(xml, baseUrl));
}

/** The entries of a multistatus answer; a malformed percent escape in an href throws. */
export function parsePropfind(xml: string, baseUrl: string): RemoteEntry[] {
  return parseMultistatus(xml, baseUrl).entries;
}

/** A multistatus answer read once: its files' entries and the folders it names. */
export interface Multistatus {
  entries: RemoteEntry[];
  folders: string[];
  /** A folder's href that could not be decoded: thrown where the folders are asked for. */
  folderError?: unknown;
  /** Whether some entry stands its modification time in for an etag, where known already. */
  dated?: boolean;
}

/** The folders of a read answer; throws what decoding a folder's href threw. */
export function foldersOf(read: Multistatus): string[] {
  if (read.folderError !== undefined) throw read.folderError;
  return read.folders;
}

/** Files and folders in one pass over the answer; a malformed escape in a file's href throws. */
export function parseMultistatus(xml: string, baseUrl: string): Multistatus {
  const basePath = basePathOf(baseUrl);
  const entries: RemoteEntry[] = [];
  const folders: string[] = [];
  let folderError: unknown;
  for (const match of xml.matchAll(RESPONSE)) {
    const body = match[1];
    const href = elementText(body, 'href');
    if (href === null) continue;
    if (COLLECTION.test(body)) {
      try {
        const folder = hrefPath(href, basePath);
        if (folder !== '') folders.push(folder);
      } catch (error) {
        folderError ??= error;
      }
      continue;
    }
    const path = hrefPath(href, basePath);
    if (path === '') continue;
    const modified = elementText(body, 'getlastmodified');
    const parsed = modified === null ? NaN : Date.parse(modified);
    const mtime = Number.isFinite(parsed) ? parsed : 0;
    const length = Number(elementText(body, 'getcontentlength') ?? '');
    const size = Number.isFinite(length) && length >= 0 ? length : 0;
    const etag = cleanEtag(elementText(body, 'getetag'));
    entries.push({ path, etag: etag === '' ? String(mtime) : etag, mtime, size });
  }
  return folderError === undefined ? { entries, folders } : { entries, folders, folderError };
}
