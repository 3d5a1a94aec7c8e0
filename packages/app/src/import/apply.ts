/**
 * Writing an import bundle into the open vault below a target folder. Nothing is ever overwritten:
 * notes take the store's first free name (which looks at the disk and at the ".md"/".md.enc" twin),
 * attachments are compared byte for byte and numbered when different. Paths that would land in the
 * service folder or break the vault's path rules are skipped, whatever the bundle says.
 */
import { errorTextsFor } from '../i18n';
import { splitFrontmatter } from '../model';
import { NAME_EXHAUSTED_TEXT, pathKey, uniqueNameAsync, type NoteStore } from '../notes';
import {
  baseNameOf,
  bytesEqual,
  checkVaultPath,
  isNotePath,
  isServicePath,
  joinVaultPath,
  normalizeVaultPath,
  parentPathOf,
  writeAtomic,
} from '../vault';
import type { ImportBundle } from './bundle';
import { rewriteAttachmentLinks, rewriteImportedLinks } from './links';

/** 200 MiB: a larger attachment is skipped. */
export const ATTACHMENT_SIZE_LIMIT = 209_715_200;
const MAX_NUMBER = 9999;

export const SERVICE_FOLDER_TEXT = 'в служебную папку приложения импорт не пишет';

export type ImportSkipReason = 'no-access' | 'unreadable' | 'too-large';

export interface ImportSkip {
  /** The path inside the bundle. */
  path: string;
  reason: ImportSkipReason;
}

export interface ImportResult {
  imported: number;
  skipped: number;
  attachments: number;
  linksRewritten: number;
  suffixed: number;
  skips: ImportSkip[];
  /** Vault paths of the notes written, in order. */
  paths: string[];
  warnings: string[];
  message: string;
}

export interface ApplyImportOptions {
  /** The vault folder to import below; "" (the default) is the top. */
  targetFolder?: string;
  /** Chooses the texts; "ru" by default. */
  locale?: string;
  /** After every file, with the bundle path of the file (none for an attachment already there). */
  onProgress?: (done: number, total: number, path?: string) => void;
  /** When `aborted` turns true the import stops before its next file. */
  signal?: { readonly aborted: boolean };
}

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function importSkipReason(error: unknown): 'no-access' | 'unreadable' {
  const text = errorText(error).toLowerCase();
  return /permission|denied|forbidden|доступ/.test(text) ? 'no-access' : 'unreadable';
}

/** Throws when an import may not write at the path: the service folder, or a path the vault refuses. */
function checkImportPath(path: string): void {
  if (isServicePath(path)) throw new Error(SERVICE_FOLDER_TEXT);
  checkVaultPath(path);
}

interface PlannedNote {
  relative: string;
  folder: string;
  path: string;
  stem: string;
  body: string;
  refusal: unknown;
}

/** The first of "name 2.ext", "name 3.ext", … next to the path that is not taken. */
async function numberedAttachmentPath(path: string, taken: (candidate: string) => Promise<boolean>): Promise<string> {
  const folder = parentPathOf(path);
  const base = baseNameOf(path);
  const encrypted = /\.md\.enc$/i.test(base);
  const dot = encrypted ? base.length - '.md.enc'.length : base.lastIndexOf('.');
  const name = dot < 0 ? base : base.slice(0, dot);
  const extension = dot < 0 ? '' : base.slice(dot);
  for (let n = 2; n <= MAX_NUMBER; n++) {
    const candidate = joinVaultPath(folder, `${name} ${n}${extension}`);
    if (!(await taken(candidate))) return candidate;
  }
  throw new Error(NAME_EXHAUSTED_TEXT);
}

const NOTE_EXTENSION = /\.(?:md|markdown|txt)$/i;

/** Names for every note before the first write, so that links can follow every rename. */
async function planNotes(store: NoteStore, bundle: ImportBundle, target: string) {
  const claimed = new Set<string>();
  const renames = new Map<string, string>();
  const planned: PlannedNote[] = [];
  let suffixed = 0;
  for (const note of bundle.notes) {
    const relative = normalizeVaultPath(note.relativePath);
    const folder = joinVaultPath(target, parentPathOf(relative));
    const stem = baseNameOf(relative).replace(NOTE_EXTENSION, '');
    let refusal: unknown = null;
    try {
      if (folder !== '') checkImportPath(folder);
    } catch (error) {
      refusal = error;
    }
    if (refusal !== null) {
      planned.push({ relative, folder, path: '', stem, body: note.body, refusal });
      continue;
    }
    const path = await uniqueNameAsync(folder, stem, '.md', async (candidate) => claimed.has(pathKey(candidate)) || (await store.isTaken(candidate)));
    claimed.add(pathKey(path));
    const newStem = baseNameOf(path).slice(0, -'.md'.length);
    if (newStem !== stem) {
      suffixed++;
      renames.delete(stem);
      renames.set(stem, newStem);
    }
    planned.push({ relative, folder, path, stem: newStem, body: note.body, refusal: null });
  }
  return { planned, renames, claimed, suffixed };
}

/** Whether reading a note's front matter drops the blank line that follows it. */
const splitDropsBlankLine = splitFrontmatter('---\na: 1\n---\n\nx').body === 'x';

/**
 * The store stamps an imported note's front matter and joins it to the body again, which loses a
 * blank line between the two: the text handed to it carries one more, so the note keeps its own.
 */
export function keepingBlankAfterFrontmatter(text: string): string {
  if (!splitDropsBlankLine || !text.startsWith('---', text.charCodeAt(0) === 0xfeff ? 1 : 0)) return text;
  const { frontmatter, body } = splitFrontmatter(text);
  if (frontmatter === null) return text;
  const lines = text.replace(/\r\n/g, '\n');
  if (!lines.endsWith(`\n\n${body}`)) return text;
  return `${lines.slice(0, lines.length - body.length)}\n${body}`;
}

/**
 * Writes the note at its planned path, or, when something took that name since it was chosen,
 * at the next free one: the name is claimed under its lock, as the store's own notes are.
 */
async function writeNote(store: NoteStore, note: PlannedNote, claimed: Set<string>): Promise<string> {
  let path = note.path;
  for (;;) {
    const written = await store.locks.run([pathKey(path)], async () =>
      (await store.isTaken(path)) ? null : store.writeLocked(path, keepingBlankAfterFrontmatter(note.body), { created: true, scheduleRename: false }),
    );
    if (written !== null) return written.path;
    path = await uniqueNameAsync(note.folder, note.stem, '.md', async (candidate) => claimed.has(pathKey(candidate)) || (await store.isTaken(candidate)));
    claimed.add(pathKey(path));
  }
}

/** Where an attachment goes: null when the vault already holds the same bytes there. */
async function attachmentTarget(store: NoteStore, path: string, data: Uint8Array, claimed: ReadonlySet<string>): Promise<string | null> {
  const taken = async (candidate: string) => claimed.has(pathKey(candidate)) || (await store.isTaken(candidate));
  if ((await store.storage.stat(path)) !== null) {
    const existing = await store.storage.read(path);
    if (existing !== null && bytesEqual(existing, data)) return null;
    return numberedAttachmentPath(path, taken);
  }
  return (await taken(path)) ? numberedAttachmentPath(path, taken) : path;
}

type PlannedAsset = { path: string | null } | { refusal: unknown };

/**
 * Names for every attachment before the first note is written, so that the notes' links can follow
 * an attachment that is numbered because the vault holds other bytes under its name.
 */
async function planAssets(store: NoteStore, bundle: ImportBundle, target: string, claimed: Set<string>) {
  const planned: PlannedAsset[] = [];
  const renames = new Map<string, string>();
  // The same attachment carried by several notes (an image shared by three notes) is written once.
  const earlier = new Map<string, Uint8Array>();
  for (const asset of bundle.assets) {
    if (asset.data.length > ATTACHMENT_SIZE_LIMIT) {
      planned.push({ path: null });
      continue;
    }
    const relative = normalizeVaultPath(asset.relativePath);
    const before = earlier.get(pathKey(relative));
    if (before !== undefined && bytesEqual(before, asset.data)) {
      planned.push({ path: null });
      continue;
    }
    if (before === undefined) earlier.set(pathKey(relative), asset.data);
    try {
      const wanted = joinVaultPath(target, relative);
      checkImportPath(wanted);
      const path = await attachmentTarget(store, wanted, asset.data, claimed);
      if (path !== null) {
        claimed.add(pathKey(path));
        if (path !== wanted) renames.set(pathKey(relative), baseNameOf(path));
      }
      planned.push({ path });
    } catch (error) {
      planned.push({ refusal: error });
    }
  }
  return { planned, renames };
}

export async function applyImport(store: NoteStore, bundle: ImportBundle, options: ApplyImportOptions = {}): Promise<ImportResult> {
  const target = normalizeVaultPath(options.targetFolder ?? '');
  const total = bundle.notes.length + bundle.assets.length;
  const aborted = () => options.signal?.aborted === true;
  let done = 0;
  const progress = (path?: string) => {
    done++;
    options.onProgress?.(done, total, path);
  };
  const { planned, renames, claimed, suffixed } = await planNotes(store, bundle, target);
  const result: ImportResult = {
    imported: 0,
    skipped: 0,
    attachments: 0,
    linksRewritten: bundle.linksRewritten ?? 0,
    suffixed,
    skips: [],
    paths: [],
    warnings: [...bundle.warnings],
    message: '',
  };
  const fail = (path: string, error: unknown) => {
    result.skipped++;
    result.skips.push({ path, reason: importSkipReason(error) });
    result.warnings.push(`${path}: ${errorText(error)}`);
  };
  const assets = await planAssets(store, bundle, target, claimed);
  if (renames.size > 0 || assets.renames.size > 0) {
    for (const note of planned) {
      const notes = rewriteImportedLinks(note.body, renames);
      const files = rewriteAttachmentLinks(notes.body, parentPathOf(note.relative), assets.renames);
      note.body = files.body;
      result.linksRewritten += notes.rewritten + files.rewritten;
    }
  }
  try {
    for (const note of planned) {
      if (aborted()) break;
      if (note.refusal !== null) fail(note.relative, note.refusal);
      else {
        try {
          result.paths.push(await writeNote(store, note, claimed));
          result.imported++;
        } catch (error) {
          fail(note.relative, error);
        }
      }
      progress(note.relative);
    }
    for (const [i, asset] of bundle.assets.entries()) {
      if (aborted()) break;
      if (asset.data.length > ATTACHMENT_SIZE_LIMIT) {
        result.skipped++;
        result.skips.push({ path: asset.relativePath, reason: 'too-large' });
        progress();
        continue;
      }
      try {
        const plan = assets.planned[i];
        if ('refusal' in plan) throw plan.refusal;
        let path = plan.path;
        if (path === null) {
          progress();
          continue;
        }
        // Something that took the planned name since keeps it: the attachment goes to the next free one.
        if ((await store.storage.stat(path)) !== null) path = await numberedAttachmentPath(path, (candidate) => store.isTaken(candidate));
        await writeAtomic(store.storage, path, asset.data);
        // An encrypted note carried along as a file joins the store's notes.
        if (isNotePath(path)) await store.refresh(path);
        result.attachments++;
      } catch (error) {
        fail(asset.relativePath, error);
      }
      progress(asset.relativePath);
    }
  } finally {
    try {
      await store.persist();
    } catch {
      // The store keeps its snapshot marked out of date and writes it with its next change.
    }
  }
  result.message = errorTextsFor(options.locale ?? 'ru').errors.importPartial(result.imported, result.skipped);
  return result;
}
