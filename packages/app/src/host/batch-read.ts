/**
 * Reading many files in one host request (`plugin:fs|read_files`). The answer is raw bytes, one entry
 * per requested path in request order: a status byte (0: the file's bytes follow, 1: an error text in
 * UTF-8 follows, the text `read_file` would fail with), a 4-byte little-endian length, then that many
 * bytes. The host stops before an entry that would take the answer past `maxBytes` but always answers
 * at least one; the rest is asked again.
 */
import { HostError, invoke } from './bridge';

export const READ_FILES = 'plugin:fs|read_files';
/** The answer's size the page asks for at most (the host's own default). */
export const READ_FILES_MAX_BYTES = 16 * 1024 * 1024;
/** Paths named in one request. */
export const READ_FILES_PATHS = 400;

export type BatchEntry = { ok: true; bytes: Uint8Array } | { ok: false; error: string };

const decoder = new TextDecoder();

/** The entries of one answer; a truncated or malformed entry ends the list. */
export function decodeBatch(answer: Uint8Array): BatchEntry[] {
  const view = new DataView(answer.buffer, answer.byteOffset, answer.byteLength);
  const out: BatchEntry[] = [];
  let at = 0;
  while (at + 5 <= answer.length) {
    const status = answer[at];
    const length = view.getUint32(at + 1, true);
    const start = at + 5;
    if (start + length > answer.length || status > 1) throw new HostError(READ_FILES, `${READ_FILES}: ответ повреждён`);
    const bytes = answer.subarray(start, start + length);
    out.push(status === 0 ? { ok: true, bytes } : { ok: false, error: decoder.decode(bytes) });
    at = start + length;
  }
  if (at !== answer.length) throw new HostError(READ_FILES, `${READ_FILES}: ответ повреждён`);
  return out;
}

/** Every path's entry, in order, asking again for what a capped answer left out. */
export async function readBatch(paths: readonly string[], maxBytes = READ_FILES_MAX_BYTES): Promise<BatchEntry[]> {
  const out: BatchEntry[] = [];
  while (out.length < paths.length) {
    const rest = paths.slice(out.length);
    const answer = await invoke<unknown>(READ_FILES, { paths: rest, maxBytes });
    if (!(answer instanceof Uint8Array)) throw new HostError(READ_FILES, `${READ_FILES}: ответ не содержит байтов`);
    const entries = decodeBatch(answer);
    if (entries.length === 0 || entries.length > rest.length) throw new HostError(READ_FILES, `${READ_FILES}: ответ повреждён`);
    out.push(...entries);
  }
  return out;
}
