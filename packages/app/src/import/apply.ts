/**
 * Writing an import bundle into the open vault below a target folder. Nothing is ever overwritten:
 * notes take the first free name (by the store's notes and one listing per target folder, the
 * ".md"/".md.enc" twin included), attachments are compared byte for byte and numbered when
 * different, and the files go to the storage in batches that never replace a file on the disk (one
 * that another program put there meanwhile sends its file to the next free name). Paths that would
 * land in the service folder or break the vault's path rules are skipped, whatever the bundle says.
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
  utf8Encode,
  type VaultStorage,
} from '../vault';
import { ImportWrites, TakenError } from './batch-writer';
import type { ImportAsset, ImportBundle, ImportPiece, ImportSkip } from './bundle';
import { rewriteAttachmentLinks, rewriteImportedLinks } from './links';

/** 200 MiB: a larger attachment is skipped. */
export const ATTACHMENT_SIZE_LIMIT = 209_715_200;
const MAX_NUMBER = 9999;

export const SERVICE_FOLDER_TEXT = 'в служебную папку приложения импорт не пишет';

export type { ImportSkip, ImportSkipReason } from './bundle';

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
  /**
   * Holds the key (`pathKey`) of each vault path while the import has the store write there: the
   * store's reports of changes at those paths meanwhile are the import's own writes (a later change
   * of the same note, a pin or a save, is not).
   */
  writing?: Set<string>;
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
/** Files written per step at most: a step is one batch, and a cancel waits for the step under way. */
const MAX_STEP = 64;
const MIN_STEP = 1;
const BATCH_BYTES = 4 * 1024 * 1024;
/**
 * The bytes of a step converted as it is written, past which it goes out before its count of files
 * is full: what the page holds while the host writes (a step written, the next one converted) stays
 * bounded whatever the notes carry, where a step of notes with large scans was held whole. Smaller
 * steps than this cost the host more requests than they spare the page.
 */
export const PIECE_STEP_BYTES = 256 * 1024;
const RELEASED = new Uint8Array(0);

/** Files per step: about a twentieth of the import, so that progress and a cancel come often. */
export function importStep(total: number): number {
  return Math.min(MAX_STEP, Math.max(MIN_STEP, Math.ceil(total / 20)));
}

/** The names in each folder as the storage lists them, asked for once per folder. */
class ListedNames {
  private readonly folders = new Map<string, Promise<Set<string> | null>>();

  constructor(private readonly storage: VaultStorage) {}

  /** Whether the folder's listing holds the name; null when the folder could not be listed. */
  async has(path: string): Promise<boolean | null> {
    const folder = parentPathOf(path);
    let names = this.folders.get(folder);
    if (names === undefined) {
      names = this.storage.list(folder).then(
        (entries) => new Set(entries.map((entry) => entry.name)),
        () => null,
      );
      this.folders.set(folder, names);
    }
    const found = await names;
    return found === null ? null : found.has(baseNameOf(path));
  }
}

/** The other name of a note: "x.md.enc" for "x.md" and the reverse; null for other files. */
function twinOf(path: string): string | null {
  if (/\.md\.enc$/i.test(path)) return path.slice(0, -'.enc'.length);
  if (/\.md$/i.test(path)) return `${path}.enc`;
  return null;
}

/**
 * Whether a name is taken for this import: by a file of this import, a note the store knows (in any
 * letter case), or an entry of its folder's listing, for the name or its note twin. A folder that
 * cannot be listed is asked of the store, which looks at the disk.
 */
function takenBy(store: NoteStore, claimed: ReadonlySet<string>, listed: ListedNames) {
  const one = async (path: string) => {
    if (store.exists(path)) return true;
    const there = await listed.has(path);
    return there === null ? store.isTaken(path) : there;
  };
  return async (candidate: string): Promise<boolean> => {
    if (claimed.has(pathKey(candidate))) return true;
    const twin = twinOf(candidate);
    return (await one(candidate)) || (twin !== null && (await one(twin)));
  };
}

/** Names for every note before the first write, so that links can follow every rename. */
async function planNotes(store: NoteStore, bundle: ImportBundle, target: string, listed: ListedNames) {
  const claimed = new Set<string>();
  const taken = takenBy(store, claimed, listed);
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
    const path = await uniqueNameAsync(folder, stem, '.md', taken);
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

/** The next free name after the disk turned out to hold one that was chosen: asked of the disk. */
function onDisk(store: NoteStore, claimed: ReadonlySet<string>) {
  return async (candidate: string) => claimed.has(pathKey(candidate)) || (await store.isTaken(candidate));
}

/** Runs the store's work at the path with the path in `writing` meanwhile. */
async function owned<T>(writing: Set<string> | undefined, path: string, work: () => Promise<T>): Promise<T> {
  const key = pathKey(path);
  writing?.add(key);
  try {
    return await work();
  } finally {
    writing?.delete(key);
  }
}

/**
 * Writes the note at its planned path, or, when something took that name since it was chosen (a note
 * of the store, under the name's lock as the store's own notes are; a file on the disk, which the
 * batch leaves as it is), at the next free one.
 */
async function writeNote(store: NoteStore, note: PlannedNote, claimed: Set<string>, writes: ImportWrites, writing?: Set<string>): Promise<string> {
  let path = note.path;
  const writeFile = (at: string, text: string) => writes.write(at, utf8Encode(text), true);
  for (;;) {
    const known = store.meta.has(path);
    try {
      const written = await store.locks.run([pathKey(path)], async () =>
        store.exists(path) || store.exists(`${path}.enc`)
          ? null
          : owned(writing, path, () =>
              store.writeLocked(path, keepingBlankAfterFrontmatter(note.body), { created: true, scheduleRename: false, writeFile, persistByCaller: true }),
            ),
      );
      if (written !== null) return written.path;
    } catch (error) {
      if (!(error instanceof TakenError)) throw error;
      // The store took the name's metadata for the note it meant to write there.
      if (!known) store.meta.delete(path);
    }
    path = await uniqueNameAsync(note.folder, note.stem, '.md', onDisk(store, claimed));
    claimed.add(pathKey(path));
  }
}

/** Where an attachment goes: null when the vault already holds the same bytes there. */
async function attachmentTarget(
  store: NoteStore,
  path: string,
  data: Uint8Array,
  claimed: ReadonlySet<string>,
  taken: (candidate: string) => Promise<boolean>,
): Promise<string | null> {
  if (!(await taken(path))) return path;
  // Only a file of the vault is read to be compared; a name this import took is simply numbered.
  if (!claimed.has(pathKey(path))) {
    const existing = await store.storage.read(path);
    if (existing !== null && bytesEqual(existing, data)) return null;
  }
  return numberedAttachmentPath(path, taken);
}

type PlannedAsset = { path: string | null } | { refusal: unknown };

/**
 * Chooses where each attachment goes, in the order they are handed in, recording the ones that get
 * a numbered name (because the vault holds other bytes under their own) in `renames`, so that the
 * notes' links can follow them before a note is written.
 */
class AssetPlanner {
  readonly renames = new Map<string, string>();
  private readonly taken: (candidate: string) => Promise<boolean>;
  // The same attachment carried by several notes (an image shared by three notes) is written once.
  private readonly earlier = new Map<string, Uint8Array>();

  constructor(
    private readonly store: NoteStore,
    private readonly target: string,
    private readonly claimed: Set<string>,
    listed: ListedNames,
  ) {
    this.taken = takenBy(store, claimed, listed);
  }

  /**
   * `distinct`: the converter hands each content in once and gives other bytes other paths, so the
   * attachments met before need not be kept to be compared.
   */
  async plan(asset: ImportAsset, distinct = false): Promise<PlannedAsset> {
    if (asset.data.length > ATTACHMENT_SIZE_LIMIT) return { path: null };
    const relative = normalizeVaultPath(asset.relativePath);
    if (!distinct) {
      const before = this.earlier.get(pathKey(relative));
      if (before !== undefined && bytesEqual(before, asset.data)) return { path: null };
      if (before === undefined) this.earlier.set(pathKey(relative), asset.data);
    }
    try {
      const wanted = joinVaultPath(this.target, relative);
      checkImportPath(wanted);
      const path = await attachmentTarget(this.store, wanted, asset.data, this.claimed, this.taken);
      if (path !== null) {
        this.claimed.add(pathKey(path));
        if (path !== wanted) this.renames.set(pathKey(relative), baseNameOf(path));
      }
      return { path };
    } catch (error) {
      return { refusal: error };
    }
  }
}

/** What became of one file of a step. */
type FileOutcome = { written: string } | { failed: unknown } | { tooLarge: true } | { kept: true };

/** Writes one attachment at its planned path, or at the next free one when the disk holds that now. */
async function writeAsset(store: NoteStore, path: string, asset: ImportAsset, claimed: Set<string>, writes: ImportWrites): Promise<string> {
  for (;;) {
    try {
      await writes.write(path, asset.data, asset.own === true);
      return path;
    } catch (error) {
      if (!(error instanceof TakenError)) throw error;
    }
    path = await numberedAttachmentPath(path, onDisk(store, claimed));
    claimed.add(pathKey(path));
  }
}

/** One file of a step: its path inside the bundle, and its write. */
interface StepFile {
  path: string;
  note: boolean;
  /** Whether the file goes to the disk (not kept, refused or too large). */
  sent: boolean;
  write: () => Promise<FileOutcome>;
}

/**
 * Writes the bundle below the target folder. A bundle is imported once: each note's text and each
 * attachment's bytes are let go once written, so that memory falls as the import goes on. A bundle
 * with `pieces` is converted again as it is written, a step of notes at a time, each note with the
 * attachments it brings (written just before it): only the files of one step are held then.
 */
export async function applyImport(store: NoteStore, bundle: ImportBundle, options: ApplyImportOptions = {}): Promise<ImportResult> {
  const target = normalizeVaultPath(options.targetFolder ?? '');
  const total = bundle.notes.length + bundle.assets.length;
  const aborted = () => options.signal?.aborted === true;
  let done = 0;
  // Names are chosen by the disk as it is now: one listing of the vault, then one per folder from it.
  store.storage.forgetListing?.();
  const listed = new ListedNames(store.storage);
  const { planned, renames, claimed, suffixed } = await planNotes(store, bundle, target, listed);
  const result: ImportResult = {
    imported: 0,
    // What was left out before conversion counts as skipped as much as what fails here.
    skipped: bundle.skips?.length ?? 0,
    attachments: 0,
    linksRewritten: bundle.linksRewritten ?? 0,
    suffixed,
    skips: [...(bundle.skips ?? [])],
    paths: [],
    warnings: [...bundle.warnings],
    message: '',
  };
  const fail = (path: string, error: unknown) => {
    result.skipped++;
    result.skips.push({ path, reason: importSkipReason(error) });
    result.warnings.push(`${path}: ${errorText(error)}`);
  };
  const assets = new AssetPlanner(store, target, claimed, listed);
  /** The note's links following the renamed notes and the attachments renamed so far. */
  const rewrite = (note: PlannedNote) => {
    if (renames.size === 0 && assets.renames.size === 0) return;
    const notes = rewriteImportedLinks(note.body, renames);
    const files = rewriteAttachmentLinks(notes.body, parentPathOf(note.relative), assets.renames);
    note.body = files.body;
    result.linksRewritten += notes.rewritten + files.rewritten;
  };
  const step = importStep(total);
  // A step of pieces may pass its size by the attachments of its last note: it still goes in one batch.
  const writes = new ImportWrites(store.storage, { files: bundle.pieces === undefined ? step : 2 * step, bytes: BATCH_BYTES });
  /** Runs the files of one step together (their writes go out as one batch), then counts them in order. */
  const runStep = async (files: readonly StepFile[]) => {
    const outcomes = await Promise.all(files.map((file) => file.write().catch((failed: unknown) => ({ failed }))));
    for (const [i, outcome] of outcomes.entries()) {
      const { path, note } = files[i];
      if ('written' in outcome) {
        if (note) {
          result.imported++;
          result.paths.push(outcome.written);
        } else result.attachments++;
      } else if ('failed' in outcome) fail(path, outcome.failed);
      else if ('tooLarge' in outcome) {
        result.skipped++;
        result.skips.push({ path, reason: 'too-large' });
      }
      done++;
      options.onProgress?.(done, total, 'kept' in outcome || 'tooLarge' in outcome ? undefined : path);
    }
  };
  const noteFile = (note: PlannedNote): StepFile => ({
    path: note.relative,
    note: true,
    sent: note.refusal === null,
    async write() {
      if (note.refusal !== null) return { failed: note.refusal };
      try {
        return { written: await writeNote(store, note, claimed, writes, options.writing) };
      } finally {
        // The text lives on in the store's index; the import's own copy is let go.
        note.body = '';
      }
    },
  });
  const assetFile = (asset: ImportAsset, plan: PlannedAsset): StepFile => ({
    path: asset.relativePath,
    note: false,
    sent: asset.data.length <= ATTACHMENT_SIZE_LIMIT && 'path' in plan && plan.path !== null,
    async write() {
      if (asset.data.length > ATTACHMENT_SIZE_LIMIT) return { tooLarge: true };
      if ('refusal' in plan) return { failed: plan.refusal };
      if (plan.path === null) return { kept: true };
      const path = await writeAsset(store, plan.path, asset, claimed, writes);
      // An encrypted note carried along as a file joins the store's notes.
      if (isNotePath(path)) await owned(options.writing, path, () => store.refresh(path));
      return { written: path };
    },
  });
  try {
    if (bundle.pieces !== undefined) {
      const files = { note: noteFile, asset: assetFile };
      await writePieces(bundle.pieces(), planned, assets, rewrite, files, step, { run: runStep, writes }, aborted);
    }
    else {
      const plans: PlannedAsset[] = [];
      for (const asset of bundle.assets) plans.push(await assets.plan(asset));
      for (const note of planned) rewrite(note);
      for (let at = 0; at < planned.length && !aborted(); at += step) await runStep(planned.slice(at, at + step).map(noteFile));
      for (let at = 0; at < bundle.assets.length && !aborted(); at += step) {
        const items = bundle.assets.slice(at, at + step);
        await runStep(items.map((asset, i) => assetFile(asset, plans[at + i])));
        // Once its step is done, an attachment's bytes are let go: a large import never holds them all to the end.
        for (const asset of items) if (asset.data.length <= ATTACHMENT_SIZE_LIMIT) asset.data = RELEASED;
      }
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

/** The pieces arrived in another order or number than the pass that named them. */
export const PIECES_CHANGED_TEXT = 'импортируемые файлы изменились после предпросмотра';

/**
 * Writes a bundle's pieces as they are converted: a note's attachments are placed (and renamed
 * where the vault holds other bytes under their names), its links follow, and it joins the step
 * after them; a step goes out once it holds a step's worth of files or `PIECE_STEP_BYTES`, and the
 * next one is converted while the host writes it (so at most two steps are held).
 */
async function writePieces(
  pieces: Iterable<ImportPiece> | AsyncIterable<ImportPiece>,
  planned: readonly PlannedNote[],
  assets: AssetPlanner,
  rewrite: (note: PlannedNote) => void,
  fileOf: { note: (note: PlannedNote) => StepFile; asset: (asset: ImportAsset, plan: PlannedAsset) => StepFile },
  step: number,
  steps: { run: (files: readonly StepFile[]) => Promise<void>; writes: ImportWrites },
  aborted: () => boolean,
): Promise<void> {
  let files: StepFile[] = [];
  let bytes = 0;
  let next = 0;
  let writing: Promise<void> | null = null;
  const send = async (ready: StepFile[]) => {
    if (writing !== null) await writing;
    if (aborted()) return;
    writing = steps.run(ready);
    // The step's batch goes out before the script thread turns to converting the next one.
    await steps.writes.sendWhenQueued(ready.filter((file) => file.sent).length);
  };
  for await (const piece of pieces) {
    if (aborted()) break;
    for (const asset of piece.assets) {
      files.push(fileOf.asset(asset, await assets.plan(asset, true)));
      bytes += asset.data.length;
    }
    if (piece.note !== null) {
      const note = planned[next++];
      if (note === undefined || note.relative !== normalizeVaultPath(piece.note.relativePath)) throw new Error(PIECES_CHANGED_TEXT);
      note.body = piece.note.body;
      rewrite(note);
      files.push(fileOf.note(note));
      bytes += note.body.length;
    }
    if (files.length >= step || bytes >= PIECE_STEP_BYTES) {
      await send(files);
      files = [];
      bytes = 0;
    }
  }
  if (files.length > 0) await send(files);
  if (writing !== null) await writing;
  // Fewer notes than the preview named (a picked file cut short since): not a finished import.
  if (!aborted() && next !== planned.length) throw new Error(PIECES_CHANGED_TEXT);
}
