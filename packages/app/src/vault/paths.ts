/**
 * Vault-relative paths on the page: the normal form, the path helpers and
 * name tests, and the page's own path check (the rules the desktop storage
 * applies before it hands a path to the file-system facility).
 */
import { SERVICE_FOLDER, CRDT_FOLDER } from './layout';

/** The file extensions that make a path an attachment, in this order. */
export const attachmentExtensions: readonly string[] = Object.freeze([
  '.png', '.jpg', '.jpeg', '.gif', '.webp', '.avif', '.heic', '.heif', '.bmp', '.svg',
  '.pdf', '.txt', '.rtf', '.csv', '.json', '.docx', '.odt', '.xlsx', '.ods', '.pptx', '.odp',
  '.mp3', '.m4a', '.aac', '.ogg', '.opus', '.wav', '.mp4', '.mov', '.webm', '.zip',
]);

/** A backslash, an empty segment (a leading, trailing or doubled "/"), or a "." or ".." segment. */
const NOT_NORMAL = /\\|^\/|\/\/|\/$|(?:^|\/)\.\.?(?:\/|$)/;

/**
 * The normal form: backslashes read as "/", empty and "." segments dropped,
 * ".." removes the segment before it (nothing above the root). May be "" (the root).
 */
export function normalizeVaultPath(path: string): string {
  // Most paths handed around are in normal form already: they come back as they are.
  if (!NOT_NORMAL.test(path)) return path;
  const kept: string[] = [];
  for (const segment of path.replace(/\\/g, '/').split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') {
      kept.pop();
      continue;
    }
    kept.push(segment);
  }
  return kept.join('/');
}

/** The non-empty parts joined with "/", then normalised. */
export function joinVaultPath(...parts: string[]): string {
  return normalizeVaultPath(parts.filter((part) => part !== '').join('/'));
}

/** The folder part of the normalised path, "" when it has no "/". */
export function parentPathOf(path: string): string {
  const normal = normalizeVaultPath(path);
  const slash = normal.lastIndexOf('/');
  return slash < 0 ? '' : normal.slice(0, slash);
}

/** The last segment of the normalised path. */
export function baseNameOf(path: string): string {
  const normal = normalizeVaultPath(path);
  return normal.slice(normal.lastIndexOf('/') + 1);
}

/** The base name without ".md.enc", else ".md", else its last extension (a leading dot is no extension). */
export function noteStemOf(path: string): string {
  const base = baseNameOf(path);
  if (base.endsWith('.md.enc')) return base.slice(0, -'.md.enc'.length);
  if (base.endsWith('.md')) return base.slice(0, -'.md'.length);
  const dot = base.lastIndexOf('.');
  return dot > 0 ? base.slice(0, dot) : base;
}

/** Every prefix of the normalised path made of whole segments, shortest first. */
export function ancestorPaths(path: string): string[] {
  const normal = normalizeVaultPath(path);
  if (normal === '') return [];
  const segments = normal.split('/');
  const out: string[] = [];
  for (let i = 1; i <= segments.length; i++) out.push(segments.slice(0, i).join('/'));
  return out;
}

export function isNotePath(path: string): boolean {
  const lower = path.toLowerCase();
  return lower.endsWith('.md') || lower.endsWith('.md.enc');
}

export function isEncryptedNotePath(path: string): boolean {
  return path.toLowerCase().endsWith('.md.enc');
}

/**
 * A path of the service folder. The first segment is compared with trailing
 * dots and blanks removed, as the file system of the host ignores them.
 */
export function isServicePath(path: string): boolean {
  const first = normalizeVaultPath(path).toLowerCase().split('/')[0];
  return first.replace(/[. ]+$/, '') === SERVICE_FOLDER;
}

/** A CRDT log: a ".bin" file directly inside the service folder's "crdt" folder. */
export function isCrdtLogPath(path: string): boolean {
  const lower = normalizeVaultPath(path).toLowerCase();
  const prefix = `${CRDT_FOLDER}/`;
  if (!lower.startsWith(prefix)) return false;
  const rest = lower.slice(prefix.length);
  return rest.length > 4 && rest.endsWith('.bin') && !rest.includes('/');
}

export function isAttachmentPath(path: string): boolean {
  const lower = normalizeVaultPath(path).toLowerCase();
  if (lower === SERVICE_FOLDER || lower.startsWith(`${SERVICE_FOLDER}/`)) return false;
  return attachmentExtensions.some((extension) => lower.endsWith(extension));
}

const CONTROL_CHARACTER = /[\u0000-\u001f\u007f]/;

/** Shows control characters of a refused segment as escapes, so the message stays readable and whole. */
function visibleSegment(segment: string): string {
  return segment.replace(/[\u0000-\u001f\u007f]/g, (ch) => `\\u${ch.charCodeAt(0).toString(16).padStart(4, '0')}`);
}

/**
 * The page's path check: the segments of a vault-relative path, or a thrown
 * error with the page's refusal text. A control character (NUL above all)
 * is refused as well, since a C API on the host would cut the path short there.
 */
export function checkVaultPath(path: string): string[] {
  if (path === '') throw new Error('пустой путь внутри vault’а');
  if (path.startsWith('/') || path.startsWith('\\')) throw new Error(`путь должен быть относительным: ${path}`);
  const segments = path.split('/');
  for (const segment of segments) {
    if (segment === '' || segment === '.' || segment === '..') {
      throw new Error(`недопустимый сегмент пути: ${visibleSegment(path)}`);
    }
    if (segment.includes('\\') || segment.includes(':') || CONTROL_CHARACTER.test(segment)) {
      throw new Error(`недопустимый сегмент пути: ${visibleSegment(segment)}`);
    }
  }
  return segments;
}

/**
 * The absolute text of a checked vault path below a root text: the root and
 * every segment, joined with "\" when the root holds a backslash, else "/".
 */
export function absoluteVaultPath(root: string, path: string): string {
  const segments = checkVaultPath(path);
  const separator = root.includes('\\') ? '\\' : '/';
  const base = root.endsWith(separator) ? root.slice(0, -1) : root;
  return [base, ...segments].join(separator);
}
