/** One note as a Markdown, HTML or DOCX file, and as a PDF through the host's renderer. */
import type { PdfOptions, PdfRenderer } from '../host/pdf';
import type { NoteRecord } from '../model';
import { fileNameFromTitle } from '../notes/naming';
import { noteStemOf } from '../vault';
import { renderDocx } from './docx';
import { renderHtmlPage, type HtmlPageOptions } from './html-page';

export type NoteExportFormat = 'md' | 'html' | 'docx';

export interface ExportFile {
  /** The name offered in the save dialog. */
  name: string;
  data: Uint8Array;
}

/** What export reads of a note. */
export type ExportNote = Pick<NoteRecord, 'path' | 'title' | 'body' | 'updatedAt' | 'encrypted'>;

/** The layout that goes with every page to the PDF renderer; the page itself carries the same. */
export const pdfOptions: Readonly<PdfOptions> = Object.freeze({ columnWidth: 640, marginMm: 18, theme: 'paper' });

/**
 * The file name for a note's export: its title (its file stem when the title is empty) made safe as
 * a file name, then the extension.
 */
export function exportFileName(note: Pick<NoteRecord, 'path' | 'title'>, extension: string): string {
  const title = note.title.trim() !== '' ? note.title : noteStemOf(note.path);
  return `${fileNameFromTitle(title)}.${extension}`;
}

export function exportFile(note: ExportNote, format: NoteExportFormat | string): ExportFile {
  if (format === 'html') {
    return { name: exportFileName(note, 'html'), data: new TextEncoder().encode(renderHtmlPage(note)) };
  }
  if (format === 'docx') return { name: exportFileName(note, 'docx'), data: renderDocx(note) };
  // Markdown, and any other value: the whole text, front matter included, unchanged.
  return { name: exportFileName(note, 'md'), data: new TextEncoder().encode(note.body) };
}

/** The note's page printed to PDF by the host. */
export function exportPdf(note: ExportNote, renderer: PdfRenderer, page: HtmlPageOptions = {}): Promise<Uint8Array> {
  return renderer.render(renderHtmlPage(note, page), pdfOptions);
}
