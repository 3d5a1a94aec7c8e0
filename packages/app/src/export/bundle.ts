/** All given notes, with the vault files they show or link to, in one zip archive. */
import type { NoteStore } from '../notes';
import { baseNameOf, isNotePath, joinVaultPath, mapBounded, noteStemOf, normalizeVaultPath, parentPathOf } from '../vault';
import { renderHtmlPage, type HtmlPageOptions } from './html-page';
import { VaultFiles, localTarget, noteReferences, referencedFile } from './note-files';
import { exportFile, type ExportNote, type NoteExportFormat } from './note-export';
import { zipEntries } from './zip';

export interface BundleOptions {
  /** Format of the notes (default "md"). */
  format?: NoteExportFormat;
  /** Put the local files the notes show or link to beside them (default true). */
  attachments?: boolean;
  /** Locale of the pages' date lines and language (HTML). */
  locale?: string;
  /** Told how far the export is, from 0 to 1, as notes and then linked files are read. */
  onProgress?: (fraction: number) => void;
}

/** Reading the notes counts for this share of the progress; reading their linked files for the rest. */
const NOTES_SHARE = 0.8;

/** What the bundle reads of the vault. */
export type BundleStore = Pick<NoteStore, 'read' | 'storage'>;

const TRAILING_MD = /\.md$/;

/** A path as a URL relative to a folder of the archive, each segment percent-encoded. */
export function relativeUrl(fromFolder: string, toPath: string): string {
  const from = fromFolder === '' ? [] : fromFolder.split('/');
  const to = toPath.split('/');
  let common = 0;
  while (common < from.length && common < to.length - 1 && from[common] === to[common]) common++;
  const up: string[] = Array.from({ length: from.length - common }, () => '..');
  return [...up, ...to.slice(common).map(encodeURIComponent)].join('/');
}

interface BundledNote {
  note: ExportNote;
  entry: string;
  folder: string;
}

/** Wiki targets of the exported notes: their path without ".md", their file stem and their title, any case. */
class NoteIndex {
  private readonly byPath = new Map<string, string>();
  private readonly byName = new Map<string, string>();

  constructor(readonly notes: readonly BundledNote[]) {
    for (const { note, entry } of notes) {
      const bare = note.path.replace(TRAILING_MD, '').toLowerCase();
      if (!this.byPath.has(bare)) this.byPath.set(bare, entry);
    }
    for (const { note, entry } of notes) {
      for (const key of [noteStemOf(note.path), note.title]) {
        const lower = key.trim().toLowerCase();
        if (lower !== '' && !this.byName.has(lower)) this.byName.set(lower, entry);
      }
    }
  }

  /** The entry of the note a wiki target names: by path from the root, from the folder, then by name. */
  wiki(target: string, folder: string): string | null {
    const path = normalizeVaultPath(target).replace(TRAILING_MD, '').toLowerCase();
    const near = joinVaultPath(folder, target).replace(TRAILING_MD, '').toLowerCase();
    return this.byPath.get(path) ?? this.byPath.get(near) ?? this.byName.get(baseNameOf(target).trim().toLowerCase()) ?? null;
  }

  /** The entry of the note at a vault path. */
  at(path: string): string | null {
    return this.byPath.get(path.replace(TRAILING_MD, '').toLowerCase()) ?? null;
  }
}

/** Addresses of one page of an HTML bundle: notes and files as paths relative to the page's folder. */
function bundleUrls(page: BundledNote, notes: NoteIndex, files: VaultFiles, attachments: ReadonlySet<string>): HtmlPageOptions {
  const file = (kind: 'image' | 'link' | 'wiki', value: string): string | undefined => {
    const path = referencedFile(files, { kind, value }, page.folder);
    if (path === null) return undefined;
    if (isNotePath(path)) {
      const entry = notes.at(path);
      return entry === null ? undefined : relativeUrl(page.folder, entry);
    }
    return attachments.has(path) ? relativeUrl(page.folder, path) : undefined;
  };
  return {
    localUrl: (target, kind) => {
      const url = file(kind, target);
      return url === undefined ? undefined : url + (localTarget(target)?.fragment ?? '');
    },
    wikiHref: (target) => {
      const entry = notes.wiki(target, page.folder);
      return entry !== null ? relativeUrl(page.folder, entry) : file('wiki', target);
    },
  };
}

/**
 * The archive: each plain note under its path with the export's extension, in the given order, then
 * each vault file the notes show or link to, once, in the order first seen. Encrypted notes, and
 * linked files that are missing or cannot be read, are left out. In HTML pages every address of a
 * note or a file of the archive is relative to the page's own folder, so it resolves inside the archive.
 */
export async function exportBundle(store: BundleStore, paths: readonly string[], options: BundleOptions = {}): Promise<Uint8Array> {
  const format = options.format ?? 'md';
  const withAttachments = options.attachments ?? true;
  const bundled: BundledNote[] = [];
  // A few reads in flight at once: each is a host request of its own.
  const progress = options.onProgress;
  let notesRead = 0;
  const read = await mapBounded(paths, async (path) => {
    const note = await store.read(normalizeVaultPath(path));
    notesRead += 1;
    progress?.((notesRead / paths.length) * NOTES_SHARE);
    return note;
  });
  for (const note of read) {
    if (note === null || note.encrypted) continue;
    const extension = format === 'html' ? '.html' : format === 'docx' ? '.docx' : '.md';
    const entry = note.path.replace(TRAILING_MD, '') + extension;
    bundled.push({ note, entry, folder: parentPathOf(note.path) });
  }

  const needsFiles = withAttachments || format === 'html';
  const files = needsFiles ? await VaultFiles.list(store.storage) : new VaultFiles(new Set());
  const attachments = new Set<string>();
  if (withAttachments) {
    for (const { note, folder } of bundled) {
      for (const reference of noteReferences(note.body)) {
        const file = referencedFile(files, reference, folder);
        // Notes enter as notes (an encrypted one not at all), never as linked files.
        if (file !== null && !isNotePath(file)) attachments.add(file);
      }
    }
  }

  const entries = new Map<string, Uint8Array>();
  const notes = format === 'html' ? new NoteIndex(bundled) : null;
  const encoder = new TextEncoder();
  for (const page of bundled) {
    const pageOptions: HtmlPageOptions = { ...(options.locale ? { locale: options.locale } : {}) };
    const data =
      notes !== null
        ? encoder.encode(renderHtmlPage(page.note, { ...pageOptions, ...bundleUrls(page, notes, files, attachments) }))
        : exportFile(page.note, format, pageOptions).data;
    entries.set(page.entry, data);
  }
  const linked = [...attachments];
  // A file that cannot be read adds nothing.
  let filesRead = 0;
  const contents = await mapBounded(linked, async (path) => {
    const bytes = await store.storage.read(path).catch(() => null);
    filesRead += 1;
    progress?.(NOTES_SHARE + (filesRead / linked.length) * (1 - NOTES_SHARE));
    return bytes;
  });
  linked.forEach((path, i) => {
    const bytes = contents[i];
    if (bytes !== null) entries.set(path, bytes);
  });
  return zipEntries(entries);
}
