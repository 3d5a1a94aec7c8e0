import { describe, expect, it } from 'vitest';
import { MediaTooLargeError, assetUrlOf, mediaUrlOf } from '../../src/host/media';

/** An answer of the asset scheme: the bytes in chunks, with or without a declared length. */
function answer(chunks: number[], { declare = true, status = 200, type = 'audio/wav' } = {}): Response {
  const total = chunks.reduce((a, b) => a + b, 0);
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const n of chunks) controller.enqueue(new Uint8Array(n).fill(7));
      controller.close();
    },
  });
  const headers: Record<string, string> = { 'content-type': type };
  if (declare) headers['content-length'] = String(total);
  return new Response(status === 200 ? body : null, { status, headers });
}

describe('mediaUrlOf', () => {
  const path = '/home/u/Vault/Audio/запись 1.wav';

  it('fetches the file through the asset scheme and makes a typed blob URL of it', async () => {
    const asked: string[] = [];
    let made: Blob | null = null;
    const url = await mediaUrlOf(path, {
      fetch: (async (u: string) => {
        asked.push(u);
        return answer([3, 4]);
      }) as typeof fetch,
      createObjectUrl: (blob) => {
        made = blob;
        return 'blob:app://localhost/1';
      },
    });
    expect(url).toBe('blob:app://localhost/1');
    expect(asked).toEqual([assetUrlOf(path)]);
    expect(asked[0]).toBe('asset://localhost/%2Fhome%2Fu%2FVault%2FAudio%2F%D0%B7%D0%B0%D0%BF%D0%B8%D1%81%D1%8C%201.wav');
    expect(made!.size).toBe(7);
    expect(made!.type).toBe('audio/wav');
  });

  it.each([
    ['a declared length over the limit', [6], true],
    ['an undeclared length that grows over the limit', [4, 4], false],
  ])('refuses %s, making no URL', async (_what, chunks, declare) => {
    let made = 0;
    const run = mediaUrlOf(
      path,
      { fetch: (async () => answer(chunks, { declare })) as typeof fetch, createObjectUrl: () => `blob:${++made}` },
      5,
    );
    await expect(run).rejects.toBeInstanceOf(MediaTooLargeError);
    await expect(run).rejects.toThrow(`${path}: файл больше 200 МБ, такой файл здесь не воспроизвести`);
    expect(made).toBe(0);
  });

  it('passes a refusal of the scheme on with its status', async () => {
    const run = mediaUrlOf(path, { fetch: (async () => answer([], { status: 403 })) as typeof fetch, createObjectUrl: () => 'x' });
    await expect(run).rejects.toThrow(`${path}: 403`);
  });
});
