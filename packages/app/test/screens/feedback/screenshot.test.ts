import { describe, expect, it } from 'vitest';
import { base64Of, screenshotDataUrl } from '../../../src/screens/feedback/screenshot';
import { toBase64 } from '../../../src/vault';

describe('the screenshot data URL', () => {
  it.each([0, 1, 8190, 8191, 8192, 8193, 30_000])('encodes %d bytes in chunks as in one go', (size) => {
    const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 31 + 7) & 0xff);
    expect(base64Of(bytes)).toBe(toBase64(bytes));
  });

  it('takes the picked file’s type; a file that is no image fails', async () => {
    const png = new File([new Uint8Array([137, 80, 78, 71])], 'a.png', { type: 'image/png' });
    expect(await screenshotDataUrl(png, null)).toBe('data:image/png;base64,iVBORw==');
    await expect(screenshotDataUrl(new File(['x'], 'a.txt', { type: 'text/plain' }), null)).rejects.toThrow();
  });
});
