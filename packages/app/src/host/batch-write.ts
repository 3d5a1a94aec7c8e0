/**
 * Writing many vault files in one host request (`vault_write_batch`), each as `vault_write_atomic`
 * writes one. The body holds the files one after another, each a 4-byte little-endian length and the
 * vault path in UTF-8, then a 4-byte length and the bytes; the answer lists per file {size, mtime},
 * {exists: true} (kept, with "x-vault-existing: keep") or {error}.
 */
import { HostError, invokeRaw } from './bridge';
import { releaseBytes } from '../vault/owned-bytes';
import type { VaultStat, WriteManyFile, WriteManyOutcome } from '../vault/storage';

export const WRITE_BATCH = 'vault_write_batch';
/** Files in one request at most (the host takes up to 4096). */
export const WRITE_BATCH_FILES = 256;
/** The bytes of one request, past which the next file goes to the next request. */
export const WRITE_BATCH_BYTES = 4 * 1024 * 1024;

const encoder = new TextEncoder();

/** The request body of the files. */
export function encodeWriteBatch(files: readonly WriteManyFile[]): Uint8Array {
  const paths = files.map((file) => encoder.encode(file.path));
  let size = 0;
  for (const [i, file] of files.entries()) size += 8 + paths[i].length + file.data.length;
  const body = new Uint8Array(size);
  const view = new DataView(body.buffer);
  let at = 0;
  for (const [i, file] of files.entries()) {
    for (const part of [paths[i], file.data]) {
      view.setUint32(at, part.length, true);
      body.set(part, at + 4);
      at += 4 + part.length;
    }
  }
  return body;
}

function outcomeOf(entry: unknown): WriteManyOutcome {
  if (typeof entry !== 'object' || entry === null) throw new HostError(WRITE_BATCH, `${WRITE_BATCH}: ответ повреждён`);
  const { error, exists, size, mtime } = entry as { error?: unknown; exists?: unknown; size?: unknown; mtime?: unknown };
  if (typeof error === 'string') return { error };
  if (exists === true) return { exists: true };
  const stat: VaultStat | null =
    typeof size === 'number' && typeof mtime === 'number' && Number.isFinite(size) && Number.isFinite(mtime) ? { size, mtime } : null;
  return { written: true, stat };
}

/** The files split into requests by count and size, in order (a file larger than the size goes alone). */
export function writeBatches(files: readonly WriteManyFile[]): WriteManyFile[][] {
  const out: WriteManyFile[][] = [];
  let current: WriteManyFile[] = [];
  let bytes = 0;
  for (const file of files) {
    if (current.length > 0 && (current.length === WRITE_BATCH_FILES || bytes + file.data.length > WRITE_BATCH_BYTES)) {
      out.push(current);
      current = [];
      bytes = 0;
    }
    current.push(file);
    bytes += file.data.length;
  }
  if (current.length > 0) out.push(current);
  return out;
}

/** One request of files; `headers` name the root and the mode. Rejects only when the request as a whole fails. */
export async function writeBatch(files: readonly WriteManyFile[], headers: Record<string, string>): Promise<WriteManyOutcome[]> {
  const body = encodeWriteBatch(files);
  let answer: unknown;
  try {
    answer = await invokeRaw<unknown>(WRITE_BATCH, body, headers);
  } finally {
    // The body is this request's own: its megabytes go back now, not when the collector next runs.
    releaseBytes(body);
  }
  if (!Array.isArray(answer) || answer.length !== files.length) throw new HostError(WRITE_BATCH, `${WRITE_BATCH}: ответ повреждён`);
  return answer.map(outcomeOf);
}
