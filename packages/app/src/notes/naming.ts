/** File names from titles, unique names in a folder, and the service id of a path. */
import { fnv1a32, joinVaultPath, normalizeVaultPath } from '../vault';

/** Failure of every naming call once the name and its numbered forms are all taken. */
export const NAME_EXHAUSTED_TEXT = 'Не удалось подобрать имя файла';

const MAX_NAME_LENGTH = 120;
const MAX_NUMBER = 9999;
const UNTITLED_NAME = 'Без названия';
const RESERVED = /^(?:con|prn|aux|nul|com[1-9]|lpt[1-9])$/i;

/** A file name (without extension) for a title, safe on every file system the vault may live on. */
export function fileNameFromTitle(title: string): string {
  let name = title.replace(/[/\\:*?"<>|]/g, '-');
  name = name.replace(/[\u0000-\u001f\u007f]/g, '');
  name = name.replace(/\s+/g, ' ').trim();
  name = name.replace(/[.\s]+$/, '').replace(/^[.\s]+/, '');
  if (name.length > MAX_NAME_LENGTH) {
    let cut = MAX_NAME_LENGTH;
    // Never split a surrogate pair: a lone half cannot be encoded into a path.
    const last = name.charCodeAt(cut - 1);
    if (last >= 0xd800 && last <= 0xdbff) cut--;
    name = name.slice(0, cut).trimEnd();
  }
  if (name === '') name = UNTITLED_NAME;
  if (RESERVED.test(name)) name = `${name} заметка`;
  return name;
}

/** The key under which two paths name the same file on a file system that ignores letter case. */
export function pathKey(path: string): string {
  return normalizeVaultPath(path).toLowerCase();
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
  const name = fileNameFromTitle(title);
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
  const name = fileNameFromTitle(title);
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
