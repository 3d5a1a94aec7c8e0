/** All given notes, with the vault files they link to, in one zip archive. */
import { hasUrlScheme, summarizeNote } from '../model';
import type { NoteStore } from '../notes';
import { normalizeVaultPath } from '../vault';
import { exportFile, type NoteExportFormat } from './note-export';
import { zipEntries } from './zip';

export interface BundleOptions {
  /** Format of the notes (default "md"). */
  format?: NoteExportFormat;
  /** Put the local files the notes link to beside them (default true). */
  attachments?: boolean;
}

/** What the bundle reads of the vault. */
export type BundleStore = Pick<NoteStore, 'read' | 'storage'>;

const TRAILING_MD = /\.md$/;

/** Vault paths of the local files a note's links and images point at, as written (not resolved). */
function linkedFiles(body: string): string[] {
  const paths: string[] = [];
  for (const link of summarizeNote(body).links) {
    const hash = link.url.indexOf('#');
    const url = (hash < 0 ? link.url : link.url.slice(0, hash)).trim();
    if (url === '' || hasUrlScheme(url)) continue;
    const path = normalizeVaultPath(url);
    if (path !== '') paths.push(path);
  }
  return paths;
}

/**
 * The archive: each plain note under its path with the export's extension, in the given order, then
 * each linked file once, in the order first seen. Encrypted notes, and linked files that are missing
 * or cannot be read, are left out.
 */
export async function exportBundle(store: BundleStore, paths: readonly string[], options: BundleOptions = {}): Promise<Uint8Array> {
  const format = options.format ?? 'md';
  const withAttachments = options.attachments ?? true;
  const entries = new Map<string, Uint8Array>();
  const attachments = new Set<string>();
  for (const path of paths) {
    const note = await store.read(normalizeVaultPath(path));
    if (note === null || note.encrypted) continue;
    const file = exportFile(note, format);
    const name = note.path.replace(TRAILING_MD, '') + file.name.slice(file.name.lastIndexOf('.'));
    entries.set(name, file.data);
    if (withAttachments) for (const linked of linkedFiles(note.body)) attachments.add(linked);
  }
  for (const path of attachments) {
    let bytes: Uint8Array | null;
    try {
      bytes = await store.storage.read(path);
    } catch {
      // A link that names no readable file (or no valid vault path) adds nothing.
      continue;
    }
    if (bytes === null) continue;
    entries.set(path, bytes);
  }
  return zipEntries(entries);
}
