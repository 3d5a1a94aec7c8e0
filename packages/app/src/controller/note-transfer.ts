/** Notes that come from outside the editor (the quick note, dropped and opened files) and exports. */
import { exportFileName } from '../export';
import { QUICK_NOTE_TITLE_LIMIT, exportMimeTypes } from './constants';
import type { AppController } from './controller';
import type { ExportFormat } from './seams';

/** A file dropped on the page (a browser `File` has this shape). */
export interface DroppedFile {
  name: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

/**
 * A quick note's title from its first line: runs of white space become one blank; up to 60
 * characters it is kept whole, longer it is cut at the last blank of the first 60 characters when
 * that blank's index (from 0) is greater than 30, otherwise after 60 characters.
 */
export function quickNoteTitle(line: string): string {
  const text = line.replace(/\s+/g, ' ').trim();
  const chars = [...text];
  if (chars.length <= QUICK_NOTE_TITLE_LIMIT) return text;
  const head = chars.slice(0, QUICK_NOTE_TITLE_LIMIT);
  const blank = head.lastIndexOf(' ');
  return (blank > QUICK_NOTE_TITLE_LIMIT / 2 ? head.slice(0, blank) : head).join('').trim();
}

export async function saveQuickNote(c: AppController, text: string, folder?: string): Promise<string | null> {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  const store = c.vault;
  if (store === null) {
    c.toast({ message: c.strings.errors.folderUnavailable });
    return null;
  }
  const title = quickNoteTitle(trimmed.split('\n', 1)[0]);
  const options: { title?: string; body: string; folder?: string } = { body: trimmed };
  if (title !== '') options.title = title;
  if (folder !== undefined) options.folder = folder;
  // The store puts the note it creates into its index at once.
  const record = await c.writes.track(() => store.create(options));
  await c.refresh();
  c.scheduleSync(record.path);
  c.closeQuickNote();
  return record.path;
}

export async function importDroppedNotes(c: AppController, files: readonly DroppedFile[], folder: string): Promise<string[]> {
  const transfer = c.seams.transfer;
  if (!transfer) return [];
  const notes = new Map<string, Uint8Array>();
  for (const file of files) {
    if (transfer.isImportableNote(file.name)) notes.set(file.name, new Uint8Array(await file.arrayBuffer()));
  }
  return importNoteBytes(c, notes, folder);
}

export async function importOpenedFile(c: AppController, name: string, bytes: Uint8Array, folder: string): Promise<string | null> {
  const transfer = c.seams.transfer;
  if (!transfer || !transfer.isImportableNote(name)) return null;
  const paths = await importNoteBytes(c, new Map([[name, bytes]]), folder);
  return paths[0] ?? null;
}

export async function importNoteBytes(c: AppController, files: Map<string, Uint8Array>, folder: string): Promise<string[]> {
  const store = c.vault;
  if (store === null) {
    c.toast({ message: c.strings.errors.folderUnavailable });
    return [];
  }
  const transfer = c.seams.transfer;
  if (files.size === 0 || !transfer) return [];
  const bundle = transfer.importFiles(files);
  const converted = bundle.warnings.length;
  let result: Awaited<ReturnType<typeof transfer.applyImport>>;
  try {
    result = await c.writes.track(() => transfer.applyImport(store, bundle, { locale: c.getState().locale, targetFolder: folder }));
  } catch (error) {
    c.toast({ message: c.strings.errors.importFailed(error instanceof Error ? error.message : String(error)) });
    return [];
  }
  for (const path of result.paths) c.scheduleSync(path);
  await c.refresh();
  // A file that could not be written is said with the import's own error, not as a count alone.
  const failures = result.skipped > 0 ? result.warnings.slice(converted) : [];
  const imported = c.strings.library.droppedImported(result.imported);
  if (failures.length === 0) c.toast({ message: imported });
  else {
    const failed = c.strings.errors.importFailed(failures.join(' · '));
    c.toast({ message: result.imported > 0 ? `${imported} · ${failed}` : failed });
  }
  return result.paths;
}

/**
 * Hands an exported file to the save dialog; when the host wrote it, a toast names the file and the
 * export is counted (a cancelled dialog counts nothing).
 */
async function saveExported(
  c: AppController,
  name: string,
  bytes: Uint8Array,
  type: string,
  counted: { format: string; notes_count: number },
): Promise<void> {
  if (!(await c.host.saveFile(name, bytes, type))) return;
  c.track('export_requested', counted);
  c.toast({ message: c.strings.settings.transfer.saved(name) });
}

/** Runs one export; a failure (rendering, printing, saving) is shown in a toast, a cancel stays quiet. */
async function reported(c: AppController, job: () => Promise<void>): Promise<void> {
  try {
    await job();
  } catch (error) {
    const reason = error instanceof Error ? error.message : String(error);
    c.toast({ message: c.strings.errors.exportFailed(reason) });
  }
}

export interface ExportAllOptions {
  onProgress?: (fraction: number) => void;
}

export function exportNoteAs(c: AppController, path: string, format: ExportFormat | 'pdf'): Promise<void> {
  return reported(c, async () => {
    const transfer = c.seams.transfer;
    const note = await c.readNote(path);
    if (!transfer || note === null) return;
    if (note.encrypted && c.getState().unlocked[note.path] === undefined) return;
    // The interface's language for the page, and the vault for the pictures the note shows.
    const context = { locale: c.getState().locale, ...(c.vault ? { files: c.vault.storage } : {}) };
    if (format === 'pdf') {
      const renderer = c.host.pdf;
      if (renderer === null) return;
      const bytes = await transfer.exportPdf(note, renderer, context);
      if (bytes.length === 0) return;
      await saveExported(c, exportFileName(note, 'pdf'), bytes, 'application/pdf', { format: 'pdf', notes_count: 1 });
      return;
    }
    const file = await transfer.exportFile(note, format, context);
    await saveExported(c, file.name, file.data, exportMimeTypes[format], { format, notes_count: 1 });
  });
}

/** Everything as a zip; `onProgress` is told how far the archive is, from 0 to 1. */
export function exportAll(c: AppController, options: ExportAllOptions = {}): Promise<void> {
  return reported(c, async () => {
    const store = c.vault;
    const transfer = c.seams.transfer;
    if (store === null || !transfer) return;
    const paths = c
      .getState()
      .notes.filter((note) => !note.encrypted)
      .map((note) => note.path);
    const bytes = await transfer.exportBundle(store, paths, {
      locale: c.getState().locale,
      ...(options.onProgress ? { onProgress: options.onProgress } : {}),
    });
    await saveExported(c, 'pernoka.zip', bytes, 'application/zip', { format: 'zip', notes_count: paths.length });
  });
}
