// @vitest-environment node
/**
 * The image helpers with the web view's own codec (bitmap decoding and
 * off-screen canvases), in headless Chromium: the jsdom tests inject a codec.
 */
import { chromium, type Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { bundleScript } from '../../../../tests/lib/bundle.mjs';
import { CHROMIUM, chromiumArgs } from '../../../../tests/lib/chromium.mjs';

let browser: Browser;
let script: string;

beforeAll(async () => {
  script = await bundleScript('packages/app/src/notes/attachments/image.ts', 'pernokaImage');
  browser = await chromium.launch({ executablePath: CHROMIUM, args: chromiumArgs });
}, 120_000);

afterAll(async () => {
  await browser?.close();
});

describe('images in the web view', () => {
  it('crops a region and scales a large image down', async () => {
    const page = await browser.newPage();
    await page.addScriptTag({ content: script });
    const result = await page.evaluate(async () => {
      const api = (window as unknown as { pernokaImage: typeof import('../../src/notes/attachments/image') }).pernokaImage;
      const png = async (width: number, height: number, paint: (g: OffscreenCanvasRenderingContext2D) => void) => {
        const canvas = new OffscreenCanvas(width, height);
        paint(canvas.getContext('2d')!);
        return new Uint8Array(await (await canvas.convertToBlob({ type: 'image/png' })).arrayBuffer());
      };
      const inspect = async (bytes: Uint8Array, type: string) => {
        const bitmap = await createImageBitmap(new Blob([bytes.slice()], { type }));
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const g = canvas.getContext('2d')!;
        g.drawImage(bitmap, 0, 0);
        const centre = [...g.getImageData(bitmap.width >> 1, bitmap.height >> 1, 1, 1).data];
        return { width: bitmap.width, height: bitmap.height, centre };
      };
      const quadrants = await png(100, 100, (g) => {
        for (const [x, y, colour] of [[0, 0, '#f00'], [50, 0, '#0f0'], [0, 50, '#00f'], [50, 50, '#fff']] as const) {
          g.fillStyle = colour;
          g.fillRect(x, y, 50, 50);
        }
      });
      const cropped = await api.cropImage(quadrants, 'Images/q.png', { x: 0.5, y: 0.5, width: 0.5, height: 0.5 });
      const empty = await api.cropImage(quadrants, 'Images/q.png', { x: 0.5, y: 0.5, width: 0, height: 0.5 });
      const noise = await png(4096, 1024, (g) => {
        const data = g.createImageData(4096, 1024);
        let seed = 7;
        for (let i = 0; i < data.data.length; i++) data.data[i] = i % 4 === 3 ? 255 : (seed = (seed * 48271) % 2147483647) & 255;
        g.putImageData(data, 0, 0);
      });
      const small = await png(1000, 800, (g) => g.fillRect(0, 0, 1000, 800));
      const scaled = await api.downscaleImage(new File([noise], 'wide.png', { type: 'image/png' }));
      const kept = await api.downscaleImage(new File([small], 'small.png'));
      return {
        cropped: cropped && (await inspect(cropped, 'image/png')),
        empty,
        scaled: scaled && { ...(await inspect(new Uint8Array(await scaled.arrayBuffer()), scaled.type)), type: scaled.type, smaller: scaled.size < noise.length },
        kept,
      };
    });
    await page.close();
    expect(result.cropped).toEqual({ width: 50, height: 50, centre: [255, 255, 255, 255] });
    expect(result.empty).toBeNull();
    expect(result.scaled).toMatchObject({ width: 2048, height: 512, type: 'image/png', smaller: true });
    expect(result.kept).toBeNull();
  }, 60_000);
});
