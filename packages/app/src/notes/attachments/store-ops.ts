/** The note store's attachment operations: storing a file, listing a folder, finding unlinked files. */
import { VaultFiles } from '../../export/note-files';
import { isImagePath, isoDate, markdownLinkTarget } from '../../model';
import {
  baseNameOf,
  bytesEqual,
  isServicePath,
  joinVaultPath,
  normalizeVaultPath,
  parentPathOf,
  readFiles,
  shortContentHash,
  utf8Decode,
  writeAtomic,
  SYSTEM_FOLDERS,
  type VaultStorage,
} from '../../vault';
import { pathKey, uniqueNameAsync } from '../naming';
import type { NoteStore } from '../store';
import {
  attachmentFileName,
  attachmentKindFolder,
  extensionOf,
  isHashNamedAttachment,
  stripExtension,
  type AttachmentFile,
  type AttachmentNaming,
} from './names';
import { filesUsedBy } from './linked';

export interface AddAttachmentOptions {
  folder?: string;
  naming?: AttachmentNaming;
  originalName?: string;
}

export interface StoredAttachment {
  path: string;
  markdown: string;
}

const ruCollator = new Intl.Collator('ru');
/** Notes read at once by the orphan search: the vault's notes in a few batches, not all their bytes at once. */
const ORPHAN_READ_BATCH = 500;

/** An extension is part of a file name: no separator or character a name cannot hold. */
function cleanExtension(extension: string): string {
  return extension.replace(/[/\\:*?"<>|\u0000-\u001f\u007f]/g, '');
}

/** The Markdown of a link to an attachment from anywhere in the vault (an image link for images). */
export function attachmentMarkdown(path: string): string {
  return `${isImagePath(path) ? '!' : ''}[](${markdownLinkTarget(path)})`;
}

/** Attachments of one folder are stored one at a time, so two of one name never overwrite each other. */
function folderKey(folder: string): string {
  return `\u0001attachments:${pathKey(folder)}`;
}

async function sameBytesAt(storage: VaultStorage, path: string, bytes: Uint8Array): Promise<boolean | null> {
  if ((await storage.stat(path)) === null) return null;
  const existing = await storage.read(path);
  return existing !== null && bytesEqual(existing, bytes);
}

export async function addAttachment(
  store: NoteStore,
  bytes: Uint8Array,
  extension: string,
  options: AddAttachmentOptions = {},
): Promise<StoredAttachment> {
  const { storage } = store;
  const ext = cleanExtension(extension);
  const folder = options.folder !== undefined ? normalizeVaultPath(options.folder) : attachmentKindFolder(ext);
  const naming = options.naming ?? 'hash';
  const name = attachmentFileName(naming, isoDate(store.now()), shortContentHash(bytes), options.originalName ?? '', ext);
  return store.locks.run([folderKey(folder)], async () => {
    if (folder !== '') {
      await storage.mkdir(folder);
      store.folderList.added(folder);
    }
    let path = joinVaultPath(folder, name);
    let reuse = false;
    if ((await storage.stat(path)) !== null) {
      if (naming === 'hash') {
        // Equal names promise equal content only as far as a short hash goes: compare the bytes.
        path = await uniqueNameAsync(folder, stripExtension(name), extensionOf(name), async (candidate) => {
          const same = await sameBytesAt(storage, candidate, bytes);
          if (same === true) reuse = true;
          return same === false;
        });
      } else {
        path = await uniqueNameAsync(
          folder,
          stripExtension(name),
          extensionOf(name),
          async (candidate) => (await storage.stat(candidate)) !== null,
        );
      }
    }
    if (!reuse) await writeAtomic(storage, path, bytes);
    return { path, markdown: attachmentMarkdown(path) };
  });
}

/** The files directly in a folder, newest first, then by name. */
export async function attachmentsIn(storage: VaultStorage, folder: string): Promise<AttachmentFile[]> {
  let entries;
  try {
    entries = await storage.list(normalizeVaultPath(folder));
  } catch {
    return [];
  }
  const files: AttachmentFile[] = [];
  for (const entry of entries) {
    if (entry.isDirectory || isServicePath(entry.path)) continue;
    let stat = null;
    try {
      stat = await storage.stat(entry.path);
    } catch {
      stat = null;
    }
    files.push({ path: normalizeVaultPath(entry.path), name: entry.name, size: stat?.size ?? 0, mtime: stat?.mtime ?? 0 });
  }
  return files.sort((a, b) => b.mtime - a.mtime || ruCollator.compare(a.name, b.name));
}

/**
 * Files directly in the system folders that no plain note uses: by a Markdown link or image, a wiki
 * link or embed, or an HTML picture. Encrypted notes cannot be read here, so a file only they use is
 * among the answer. Nothing is deleted.
 */
export async function orphanAttachments(store: NoteStore): Promise<string[]> {
  const { storage } = store;
  const collected: string[] = [];
  for (const folder of SYSTEM_FOLDERS) {
    let entries;
    try {
      entries = await storage.list(folder);
    } catch {
      continue;
    }
    for (const entry of entries) if (!entry.isDirectory) collected.push(normalizeVaultPath(entry.path));
  }
  if (collected.length === 0) return [];
  const files = new VaultFiles(new Set(collected));
  const plain = store.notes().filter((note) => !note.encrypted).map((note) => note.path);
  const used = new Set<string>();
  for (let from = 0; from < plain.length; from += ORPHAN_READ_BATCH) {
    const paths = plain.slice(from, from + ORPHAN_READ_BATCH);
    const texts = await readFiles(storage, paths);
    paths.forEach((path, at) => {
      const bytes = texts[at];
      if (bytes !== null) for (const file of filesUsedBy(utf8Decode(bytes), parentPathOf(path), files)) used.add(file);
    });
  }
  return collected.filter((path) => !used.has(path));
}

/**
 * Stores a cropped image. A file named by its content hash may be linked from
 * other notes and must keep its content, so the crop becomes a new file beside
 * it; any other file is replaced. The caller points the note's link at the answer.
 */
export async function saveCroppedAttachment(store: NoteStore, path: string, bytes: Uint8Array): Promise<StoredAttachment> {
  const normal = normalizeVaultPath(path);
  const name = baseNameOf(normal);
  if (isHashNamedAttachment(name)) {
    return addAttachment(store, bytes, extensionOf(name), { folder: parentPathOf(normal), naming: 'hash' });
  }
  await store.locks.run([folderKey(parentPathOf(normal))], () => writeAtomic(store.storage, normal, bytes));
  return { path: normal, markdown: attachmentMarkdown(normal) };
}
