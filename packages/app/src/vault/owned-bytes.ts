/**
 * Letting go of bytes only their maker holds as soon as it is done with them (an import's slices and
 * encoded notes, a batch request's body once the host answered). The engine counts the
 * memory of array buffers towards collecting late (a run of buffers of a few megabytes in all stays
 * in memory until the collector happens to run): a buffer detached here gives its memory back at
 * once. Every view of it is empty afterwards, so only bytes nothing else holds are let go.
 */
export function releaseBytes(bytes: Uint8Array): void {
  const buffer = bytes.buffer;
  // A view of part of a buffer may share it with other bytes; a shared buffer cannot be detached.
  // (The buffer may come from another realm: its tag is asked, not its class.)
  if (Object.prototype.toString.call(buffer) !== '[object ArrayBuffer]') return;
  if (buffer.byteLength === 0 || bytes.byteOffset !== 0 || bytes.byteLength !== buffer.byteLength) return;
  const transfer = (buffer as { transfer?: (length: number) => ArrayBuffer }).transfer;
  // An engine without `transfer` still detaches it (its memory then goes at the next collection).
  if (transfer !== undefined) transfer.call(buffer, 0);
  else structuredClone(buffer, { transfer: [buffer] });
}
