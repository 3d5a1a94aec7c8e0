/** One note as a Markdown, HTML or DOCX file, and as a PDF through the host's renderer. */
import type { PdfOptions, PdfRenderer } from '../host/pdf';
import type { NoteRecord } from '../model';
import { fileNameFromTitle } from '../notes/naming';
import { noteStemOf } from '../vault';
import { renderDocx } from './docx';
import { renderHtmlPage, type HtmlPageOptions } from './html-page';
import { pageImageUrls, type PageImageSource } from './page-images';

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

/** Where an export runs: the interface's locale, and the vault the note's pictures come from. */
export interface ExportContext {
  /** The page's language and the locale of its date line (default "ru-RU"). */
  locale?: string;
  /** The open vault; without it, pictures keep the addresses the note gives them. */
  files?: PageImageSource;
}

export function exportFile(note: ExportNote, format: NoteExportFormat | string, page: HtmlPageOptions = {}): ExportFile {
  if (format === 'html') {
    return { name: exportFileName(note, 'html'), data: new TextEncoder().encode(renderHtmlPage(note, page)) };
  }
  if (format === 'docx') return { name: exportFileName(note, 'docx'), data: renderDocx(note) };
  // Markdown, and any other value: the whole text, front matter included, unchanged.
  return { name: exportFileName(note, 'md'), data: new TextEncoder().encode(note.body) };
}

function localeOf(context: ExportContext): HtmlPageOptions {
  return context.locale === undefined ? {} : { locale: context.locale };
}

/** `exportFile` in a context: an HTML page carries the note's local pictures inside it, as data URLs. */
export async function exportNoteFile(note: ExportNote, format: NoteExportFormat | string, context: ExportContext = {}): Promise<ExportFile> {
  if (format !== 'html' || context.files === undefined) return exportFile(note, format, localeOf(context));
  const localUrl = await pageImageUrls(note, context.files, 'inline');
  return exportFile(note, format, { ...localeOf(context), ...(localUrl ? { localUrl } : {}) });
}

/** The note's page printed to PDF by the host; its local pictures are loaded from the vault through the asset scheme. */
export async function exportPdf(note: ExportNote, renderer: PdfRenderer, context: ExportContext & Pick<HtmlPageOptions, 'meta'> = {}): Promise<Uint8Array> {
  const localUrl = context.files === undefined ? undefined : await pageImageUrls(note, context.files, 'asset');
  const page: HtmlPageOptions = { ...localeOf(context), ...(localUrl ? { localUrl } : {}) };
  if (context.meta !== undefined) page.meta = context.meta;
  return renderer.render(renderHtmlPage(note, page), pdfOptions);
}
