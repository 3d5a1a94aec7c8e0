/**
 * A worker that decodes UTF-8 segments for the page (see `utf8-segments.ts`): the page's thread then
 * only receives the texts, and keeps answering while a large file arrives.
 */
interface DecodeJob {
  id: number;
  buffer: ArrayBuffer;
  offset: number;
  length: number;
  first: boolean;
}

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<DecodeJob>) => void) | null;
  postMessage(message: unknown): void;
};

scope.onmessage = (event) => {
  const { id, buffer, offset, length, first } = event.data;
  try {
    const text = new TextDecoder('utf-8', { ignoreBOM: !first }).decode(new Uint8Array(buffer, offset, length));
    scope.postMessage({ id, text });
  } catch (error) {
    scope.postMessage({ id, error: String(error) });
  }
};
