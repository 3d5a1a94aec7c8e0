/** Zip archives of exports (the bundle and the DOCX package), written in one piece with fflate. */
import { Zip, ZipDeflate, zipSync, type Zippable } from 'fflate';
import { joinBytes } from '../vault';

const LEVEL = 6;

// Names an object would list before every other key, whatever the order they were added in.
const ARRAY_INDEX = /^(?:0|[1-9]\d{0,9})$/;

/**
 * A zip of the entries in their order: deflate at level 6, a CRC-32 each, the given time as every
 * entry's modification time (local time, DOS format), the UTF-8 flag on names outside ASCII and no
 * folder entries.
 */
export function zipEntries(entries: ReadonlyMap<string, Uint8Array>, modified: Date = new Date()): Uint8Array {
  const names = [...entries.keys()];
  if (names.some((name) => ARRAY_INDEX.test(name))) return zipStreamed(entries, modified);
  const files: Zippable = Object.create(null) as Zippable;
  for (const [name, data] of entries) files[name] = data;
  return zipSync(files, { level: LEVEL, mtime: modified });
}

/**
 * The same archive through fflate's streaming writer, which keeps the order of any names (the
 * one-call writer takes them from an object, whose numeric keys come first). Its entries carry
 * their sizes and CRC in a data descriptor after the data.
 */
function zipStreamed(entries: ReadonlyMap<string, Uint8Array>, modified: Date): Uint8Array {
  const chunks: Uint8Array[] = [];
  let failure: Error | null = null;
  const zip = new Zip((error, chunk) => {
    if (error !== null) failure = error;
    else chunks.push(chunk);
  });
  for (const [name, data] of entries) {
    const file = new ZipDeflate(name, { level: LEVEL });
    file.mtime = modified;
    zip.add(file);
    file.push(data, true);
  }
  zip.end();
  if (failure !== null) throw failure;
  return joinBytes(chunks);
}
