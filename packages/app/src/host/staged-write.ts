/**
 * A large vault file written to the host in parts (`vault_write_begin`, `vault_write_part`,
 * `vault_write_finish`, `vault_write_abort`): no request carries the whole file, so neither the page
 * nor the host's main loop is held by one large body. The host replaces the target only at the
 * finish, as `vault_write_atomic` does; until then the old file stays.
 */
import { invokeRaw } from './bridge';

/** Longest part sent in one request; longer ones are split (the host refuses parts over 16 MiB). */
export const STAGED_PART_BYTES = 4 << 20;

const EMPTY = new Uint8Array(0);

/**
 * Writes the parts, in order, to the vault path: one part travels while the source makes the next.
 * `rootHeaders` name the root as `vault_write_atomic` does ("x-vault-root" for a second root). A
 * failure of the source or of any request aborts the write and rejects with that failure.
 */
export async function writeStaged(path: string, parts: AsyncIterable<Uint8Array>, rootHeaders: Record<string, string> = {}): Promise<void> {
  const handle = await invokeRaw<string>('vault_write_begin', EMPTY, { 'x-vault-path': path, ...rootHeaders });
  const headers = { 'x-vault-write': handle, ...rootHeaders };
  let size = 0;
  let inFlight: Promise<unknown> | null = null;
  const send = async (part: Uint8Array) => {
    if (inFlight !== null) await inFlight;
    const offset = size;
    size += part.length;
    inFlight = invokeRaw('vault_write_part', part, { ...headers, 'x-vault-offset': String(offset) });
    // Looked at when the next part goes or the write ends; a rejection meanwhile is not unhandled.
    inFlight.catch(() => undefined);
  };
  try {
    for await (const part of parts) {
      for (let at = 0; at < part.length; at += STAGED_PART_BYTES) await send(part.subarray(at, at + STAGED_PART_BYTES));
    }
    if (inFlight !== null) await inFlight;
    await invokeRaw('vault_write_finish', EMPTY, { ...headers, 'x-vault-size': String(size) });
  } catch (error) {
    if (inFlight !== null) await (inFlight as Promise<unknown>).catch(() => undefined);
    // The host removes the temporary file; a write it ended already answers abort all the same.
    await invokeRaw('vault_write_abort', EMPTY, headers).catch(() => undefined);
    throw error;
  }
}
