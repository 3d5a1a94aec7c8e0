import { unzipSync } from 'fflate';
import { afterEach, describe, expect, it } from 'vitest';
import type { AppController } from '../../src/controller';
import { exportFile, exportFileName, exportPdf, pdfOptions } from '../../src/export';
import type { PdfRenderer } from '../../src/host/pdf';
import { createNoteTransfer } from '../../src/transfer';
import { bootedWithVault } from '../controller/fake-app-host';
import { partsOf } from './docx-helpers';

const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);
const running: AppController[] = [];
afterEach(() => {
  for (const controller of running.splice(0)) controller.dispose();
});

async function exporting(files: Record<string, string>) {
  const harness = await bootedWithVault(files, { seams: () => ({ transfer: createNoteTransfer() }) });
  running.push(harness.controller);
  return harness;
}

function renderer(answer: () => Promise<Uint8Array>, pages: string[] = []): PdfRenderer {
  return {
    render: (html: string, options?: unknown) => {
      pages.push(html);
      expect(options).toEqual({ columnWidth: 640, marginMm: 18, theme: 'paper' });
      return answer();
    },
  };
}

const note = (title: string, body: string, path = 'a.md') => ({ path, title, body, updatedAt: Date.UTC(2026, 11, 14, 12), encrypted: false });

describe('file names and contents of one note', () => {
  it.each([
    ['План', 'a.md', 'md', 'План.md'],
    ['Отчёт: 1/2 \\ "итог"', 'a.md', 'html', 'Отчёт- 1-2 - -итог-.html'],
    ['', 'Work/Secret.md.enc', 'pdf', 'Secret.pdf'],
    ['   ', 'Work/Черновик.md', 'docx', 'Черновик.docx'],
    ['con', 'x.md', 'md', 'con заметка.md'],
    ['..', 'x.md', 'md', 'Без названия.md'],
  ])('title %j of %s as %s → %j', (title, path, extension, expected) => {
    expect(exportFileName({ title, path }, extension)).toBe(expected);
  });

  it('writes Markdown whole with its front matter, and HTML and DOCX without it', () => {
    const body = '---\nid: 1\nsecret: front\n---\n# План\n\nтекст';
    const md = exportFile(note('План', body), 'md');
    expect(md.name).toBe('План.md');
    expect(text(md.data)).toBe(body);
    const html = exportFile(note('План', body), 'html');
    expect(text(html.data)).toContain('<title>План</title>');
    expect(text(html.data)).not.toContain('front');
    const docx = exportFile(note('План', body), 'docx');
    expect(docx.name).toBe('План.docx');
    expect(partsOf(docx.data).get('word/document.xml')).not.toContain('front');
    expect(text(exportFile(note('x', 'y'), 'rtf').data)).toBe('y');
  });

  it('prints the note page with the fixed PDF options', async () => {
    const pages: string[] = [];
    const bytes = await exportPdf(note('План', '# План'), renderer(async () => Uint8Array.of(37), pages));
    expect(bytes).toEqual(Uint8Array.of(37));
    expect(pages[0]).toContain('<div class="meta">14 декабря 2026 г.</div>');
    expect(pdfOptions).toEqual({ columnWidth: 640, marginMm: 18, theme: 'paper' });
  });
});

describe('exports through the controller', () => {
  it('offers each format under the note title with its type, and everything as one zip', async () => {
    const { controller, host, toasts } = await exporting({ 'Work/План.md': '# План\n\n![a](img.png)', 'img.png': 'PNG', 'b.md.enc': 'PRNK' });
    host.pdf = renderer(async () => Uint8Array.of(37, 80, 68, 70));
    for (const format of ['md', 'html', 'docx', 'pdf'] as const) await controller.exportNoteAs('Work/План.md', format);
    await controller.exportAll();
    expect(host.saved.map(({ name, type }) => [name, type])).toEqual([
      ['План.md', 'text/markdown'],
      ['План.html', 'text/html'],
      ['План.docx', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document'],
      ['План.pdf', 'application/pdf'],
      ['pernoka.zip', 'application/zip'],
    ]);
    expect(Object.keys(unzipSync(host.saved[4].bytes))).toEqual(['Work/План.md', 'img.png']);
    // No failure: each written file is only confirmed by name.
    expect(toasts.map((toast) => toast.message)).toEqual(host.saved.map(({ name }) => `Сохранено: ${name}`));
  });

  it('offers nothing for a locked note, a missing one, an empty PDF or without a renderer', async () => {
    const { controller, host, toasts } = await exporting({ 'a.md': '# A', 'Secret.md.enc': 'PRNK' });
    await controller.exportNoteAs('Secret.md.enc', 'md');
    await controller.exportNoteAs('gone.md', 'html');
    await controller.exportNoteAs('a.md', 'pdf');
    host.pdf = renderer(async () => new Uint8Array());
    await controller.exportNoteAs('a.md', 'pdf');
    expect(host.saved).toEqual([]);
    expect(toasts).toEqual([]);
  });

  it('shows a failed print or save in a toast and stays quiet on a cancel', async () => {
    const { controller, host, toasts } = await exporting({ 'a.md': '# A' });
    host.pdf = renderer(async () => {
      throw new Error('печатный документ не успел загрузиться');
    });
    await controller.exportNoteAs('a.md', 'pdf');
    host.saveFile = async () => false;
    await controller.exportNoteAs('a.md', 'md');
    host.saveFile = async () => {
      throw new Error('/home/u/A.md: Permission denied (os error 13)');
    };
    await controller.exportAll();
    expect(toasts.map((toast) => toast.message)).toEqual([
      'Не удалось выгрузить: печатный документ не успел загрузиться',
      'Не удалось выгрузить: /home/u/A.md: Permission denied (os error 13)',
    ]);
  });
});
