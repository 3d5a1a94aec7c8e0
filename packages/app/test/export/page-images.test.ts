// The pictures a note shows on its exported page: inside a saved HTML page as data URLs, and loaded
// from the vault through the asset scheme when the page is printed.
import { describe, expect, it } from 'vitest';
import { exportNoteFile, exportPdf } from '../../src/export';
import type { PdfRenderer } from '../../src/host/pdf';
import { MemoryVaultStorage, toBase64 } from '../../src/vault';

const png = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3);
const body = '# Фото\n\n![море](Images/sea.png) ![[sea.png]] ![рядом](near.png) ![нет](gone.png) ![svg](Images/logo.svg) ![web](https://x.org/a.png)';
const note = { path: 'Trips/Фото.md', title: 'Фото', body, updatedAt: Date.UTC(2026, 11, 14, 12), encrypted: false };
const files = {
  'Images/sea.png': png,
  'Trips/near.png': png,
  'Images/logo.svg': new TextEncoder().encode('<svg onload="x()"/>'),
};
const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

describe('pictures of an exported page', () => {
  it('go into a saved HTML page as data URLs; others keep their address', async () => {
    const storage = new MemoryVaultStorage({ files });
    const page = text((await exportNoteFile(note, 'html', { locale: 'en', files: storage })).data);
    const data = `data:image/png;base64,${toBase64(png)}`;
    expect(page).toContain(`<img src="${data}" alt="море"> <img src="${data}" alt="sea.png"> <img src="${data}" alt="рядом">`);
    expect(page).toContain('<img src="gone.png" alt="нет">');
    // An SVG may carry scripts: it is never put into the page.
    expect(page).toContain('<img src="Images/logo.svg" alt="svg">');
    expect(page).toContain('<img src="https://x.org/a.png" alt="web">');
    expect(page).toContain('<html lang="en">');
  });

  it('are printed from the vault through the asset scheme where the storage has host paths', async () => {
    const storage = Object.assign(new MemoryVaultStorage({ files }), { absolute: (path: string) => `/home/u/Vault/${path}` });
    const pages: string[] = [];
    const renderer = { render: async (html: string) => (pages.push(html), Uint8Array.of(37)) } as PdfRenderer;
    await exportPdf(note, renderer, { locale: 'ru', files: storage });
    const asset = (path: string) => `asset://localhost/${encodeURIComponent(`/home/u/Vault/${path}`)}`;
    expect(pages[0]).toContain(`<img src="${asset('Images/sea.png')}" alt="море"> <img src="${asset('Images/sea.png')}" alt="sea.png">`);
    expect(pages[0]).toContain(`<img src="${asset('Trips/near.png')}" alt="рядом">`);
    expect(pages[0]).toContain('<img src="gone.png" alt="нет">');
    // Without host paths the printed page carries them inside.
    await exportPdf(note, renderer, { files: new MemoryVaultStorage({ files }) });
    expect(pages[1]).toContain(`<img src="data:image/png;base64,${toBase64(png)}" alt="море">`);
  });
});
