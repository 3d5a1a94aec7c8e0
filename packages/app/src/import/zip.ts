/**
 * Reading zip archives for import, through fflate. An archive is refused before anything is inflated
 * when its entries are too many, too large together, or packed past any ordinary compression
 * ratio, so that a small hostile file cannot exhaust the page's memory.
 */
import { unzipSync, type UnzipFileInfo } from 'fflate';

/** How much one import may unpack; shared by every archive of one choice of files. */
export interface ZipBudget {
  /** Entries left to read. */
  entries: number;
  /** Uncompressed bytes left to produce. */
  bytes: number;
}

export const ZIP_MAX_ENTRIES = 100_000;
/** 1 GiB unpacked in all. */
export const ZIP_MAX_TOTAL_BYTES = 1024 * 1024 * 1024;
/** Entries that unpack to more than this are held to the ratio below. */
const RATIO_FLOOR_BYTES = 1024 * 1024;
export const ZIP_MAX_RATIO = 200;

export function zipBudget(): ZipBudget {
  return { entries: ZIP_MAX_ENTRIES, bytes: ZIP_MAX_TOTAL_BYTES };
}

/** A refusal of an archive by the limits above; its message is the user's text. */
export class ZipLimitError extends Error {
  override readonly name = 'ZipLimitError';
}

const MIB = 1024 * 1024;

/**
 * The archive's file entries, path → bytes (folder entries left out, "\" read as "/"). Names are
 * UTF-8 when the entry says so, otherwise Latin-1; stored and deflated entries (ZIP64 included) are
 * read, anything else, a damaged archive or one past the limits throws.
 */
export function readZipEntries(bytes: Uint8Array, budget: ZipBudget = zipBudget()): Map<string, Uint8Array> {
  const admit = (file: UnzipFileInfo): boolean => {
    if (file.name.endsWith('/') || file.name.endsWith('\\')) return false;
    if (file.compression !== 0 && file.compression !== 8) {
      throw new Error(`неподдерживаемый способ сжатия ${file.compression}: ${file.name}`);
    }
    budget.entries -= 1;
    if (budget.entries < 0) throw new ZipLimitError(`в архиве больше ${ZIP_MAX_ENTRIES} файлов`);
    budget.bytes -= Math.max(file.originalSize, file.compression === 0 ? file.size : 0);
    if (budget.bytes < 0) {
      throw new ZipLimitError(`архив распаковывается больше чем в ${ZIP_MAX_TOTAL_BYTES / MIB / 1024} ГБ`);
    }
    if (file.originalSize > RATIO_FLOOR_BYTES && file.originalSize > file.size * ZIP_MAX_RATIO) {
      throw new ZipLimitError(`файл ${file.name} сжат в ${Math.round(file.originalSize / Math.max(1, file.size))} раз — похоже на zip-бомбу`);
    }
    return true;
  };
  // Each entry is inflated into a buffer of its declared size, so the budget bounds what is allocated.
  const entries = unzipSync(bytes, { filter: admit });
  const out = new Map<string, Uint8Array>();
  for (const [name, data] of Object.entries(entries)) out.set(name.replace(/\\/g, '/'), data);
  return out;
}
