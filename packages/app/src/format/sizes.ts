/** Sizes, reading times and folder labels as the screens show them. */
import type { UiTextTable } from '../i18n';

export type SizeTexts = Pick<UiTextTable, 'units'>;

const KIB = 1024;
const MIB = 1_048_576;
const GIB = 1_073_741_824;
const WORDS_PER_MINUTE = 200;

/** Rounded to the nearest whole number, halves upwards. */
const round = (value: number): number => Math.floor(value + 0.5);

/** Bytes, then whole kilobytes, whole megabytes, and gigabytes to one decimal. */
export function formatBytes(bytes: number, texts: SizeTexts): string {
  if (bytes < KIB) return texts.units.bytes(bytes);
  if (bytes < MIB) return texts.units.kilobytes(round(bytes / KIB));
  if (bytes < GIB) return texts.units.megabytes(round(bytes / MIB));
  return texts.units.gigabytes(round((bytes / GIB) * 10) / 10);
}

/** Minutes of reading at 200 words a minute, at least one. */
export function readingMinutes(words: number): number {
  return Math.max(1, round(words / WORDS_PER_MINUTE));
}

/**
 * The folders of a file's path, at most `depth` of them joined with "/"; deeper paths show "…/" and the
 * last `depth` folders. A file at the root gives the empty text.
 */
export function parentFolderLabel(path: string, depth = 2): string {
  const folders = path.split('/').filter((segment) => segment !== '').slice(0, -1);
  if (folders.length <= depth) return folders.join('/');
  return `…/${folders.slice(folders.length - depth).join('/')}`;
}
