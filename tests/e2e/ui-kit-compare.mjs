// Compares two PNG screenshots inside the browser (canvas), with a small tolerance for
// anti-aliasing: a pixel differs when a channel moves by more than `channel`, and the images
// match while at most `share` of the pixels differ.
export async function compareImages(page, expected, actual, { channel = 40, share = 0.0015 } = {}) {
  const result = await page.evaluate(
    async ({ a, b, channel, share }) => {
      const load = async (b64) => {
        const blob = await (await fetch(`data:image/png;base64,${b64}`)).blob();
        return createImageBitmap(blob);
      };
      const [ia, ib] = await Promise.all([load(a), load(b)]);
      if (ia.width !== ib.width || ia.height !== ib.height) {
        return { same: false, reason: `size ${ib.width}×${ib.height}, expected ${ia.width}×${ia.height}` };
      }
      const pixels = (img) => {
        const canvas = new OffscreenCanvas(img.width, img.height);
        const ctx = canvas.getContext('2d');
        ctx.drawImage(img, 0, 0);
        return ctx.getImageData(0, 0, img.width, img.height);
      };
      const pa = pixels(ia);
      const pb = pixels(ib);
      const out = new ImageData(ia.width, ia.height);
      let differing = 0;
      for (let i = 0; i < pa.data.length; i += 4) {
        let d = 0;
        for (let c = 0; c < 3; c++) d = Math.max(d, Math.abs(pa.data[i + c] - pb.data[i + c]));
        const off = d > channel;
        if (off) differing++;
        out.data[i] = off ? 255 : pa.data[i] * 0.3;
        out.data[i + 1] = off ? 0 : pa.data[i + 1] * 0.3;
        out.data[i + 2] = off ? 0 : pa.data[i + 2] * 0.3;
        out.data[i + 3] = 255;
      }
      const total = pa.data.length / 4;
      if (differing <= total * share) return { same: true };
      const canvas = new OffscreenCanvas(ia.width, ia.height);
      canvas.getContext('2d').putImageData(out, 0, 0);
      const blob = await canvas.convertToBlob({ type: 'image/png' });
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let bin = '';
      for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return { same: false, reason: `${differing} of ${total} pixels differ`, diff: btoa(bin) };
    },
    { a: expected.toString('base64'), b: actual.toString('base64'), channel, share },
  );
  return { ...result, diff: result.diff ? Buffer.from(result.diff, 'base64') : undefined };
}
