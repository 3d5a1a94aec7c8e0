/**
 * UTF-8 bytes that arrive in pieces, cut into segments that decode on their own to exactly the text
 * of the whole decoded at once, so that the segments can be decoded side by side (in workers) and
 * joined in order.
 *
 * A segment ends only where a decoder of the whole would start afresh: before the lead byte of a
 * character that the bytes so far do not complete (its bytes wait for the next piece), else at the
 * end of the piece. At such a place a decoder of the whole has either just ended a character or meets
 * a byte that ends the unfinished one with U+FFFD and is read again from a fresh state, which is what
 * a decoder of the next segment does. No character is longer than four bytes, so three continuation
 * bytes at the end mean the last character is complete (or the bytes are malformed there either way).
 * Only the first segment drops a leading byte-order mark, as a decoder of the whole does.
 */

/** The bytes of a character that starts with this byte; 1 for a byte that starts none. */
function lengthFromLead(byte: number): number {
  if (byte >= 0xc2 && byte <= 0xdf) return 2;
  if (byte >= 0xe0 && byte <= 0xef) return 3;
  if (byte >= 0xf0 && byte <= 0xf4) return 4;
  return 1;
}

const isContinuation = (byte: number) => (byte & 0xc0) === 0x80;

/** Where the bytes can be cut: before an unfinished last character, else at their end. */
export function safeCut(bytes: Uint8Array): number {
  const n = bytes.length;
  for (let back = 1; back <= 3 && back <= n; back++) {
    const byte = bytes[n - back];
    if (isContinuation(byte)) continue;
    return lengthFromLead(byte) > back ? n - back : n;
  }
  return n;
}

/** Decodes one segment; `first` only for the segment that starts the text (its byte-order mark is dropped). */
export type SegmentDecoder = (bytes: Uint8Array, first: boolean) => Promise<string>;

/** Decodes on the calling thread: the road where no worker can be had. */
export const decodeHere: SegmentDecoder = async (bytes, first) =>
  new TextDecoder('utf-8', { ignoreBOM: !first }).decode(bytes);

/** Takes the pieces in their order, hands segments to the decoder as they can be cut, and joins the texts. */
export class Utf8Segments {
  private carry = new Uint8Array(0);
  private readonly texts: Promise<string>[] = [];
  /** Segments handed out by `take`. */
  private taken = 0;

  constructor(private readonly decode: SegmentDecoder) {}

  /** The next piece (it may be handed to the decoder as it is: the caller lets it go). */
  push(piece: Uint8Array): void {
    let bytes = piece;
    if (this.carry.length > 0) {
      bytes = new Uint8Array(this.carry.length + piece.length);
      bytes.set(this.carry, 0);
      bytes.set(piece, this.carry.length);
    }
    const cut = safeCut(bytes);
    this.carry = bytes.slice(cut);
    if (cut > 0) this.send(cut === bytes.length ? bytes : bytes.subarray(0, cut));
  }

  /** Cuts the last segment: every piece is pushed. */
  end(): void {
    if (this.carry.length > 0) this.send(this.carry);
    this.carry = new Uint8Array(0);
  }

  /**
   * The texts of the segments cut since the last call, in order (each rejects when its segment
   * could not be decoded); they are let go here, for a reader that takes the text part by part.
   */
  take(): Promise<string>[] {
    const texts = this.texts.splice(0);
    this.taken += texts.length;
    return texts;
  }

  /** The whole text, once every piece was pushed; rejects when a segment could not be decoded. */
  async finish(): Promise<string> {
    this.end();
    const texts = await Promise.all(this.texts);
    // Joined by concatenation: the engine keeps the parts side by side until the text is read and then
    // copies them once, where a join of a hundred megabytes costs a quarter of a second of its own.
    let text = '';
    for (const part of texts) text += part;
    return text;
  }

  private send(bytes: Uint8Array): void {
    const text = this.decode(bytes, this.taken + this.texts.length === 0);
    // Rejections are seen by `finish` or the taker; until then none is left unhandled.
    text.catch(() => undefined);
    this.texts.push(text);
  }
}
