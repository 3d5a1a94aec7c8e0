/**
 * The sync fuzzer: three devices over one target perform seeded random edits, creations, renames,
 * deletions, encryptions, offline periods and syncs under injected faults, two of them now and then
 * syncing at once. At every quiet point all devices sync until nothing moves (within a bound), and
 * the invariants are checked:
 * - every line any device saved (each carries a unique token) is in a note or a conflict copy of
 *   some device, in the version history of the device that saved it, or in a trash, unless a
 *   device that held it edited it away (a line found in that history alone is not looked for
 *   again: the history keeps a note's latest 50 texts, and the line may age out of it);
 * - all vaults hold the same syncable files as the target;
 * - no rename, move or encryption leaves the note under its old name, and no note trashed on purpose
 *   comes back under its name, unless a device edited it meanwhile (then it is kept);
 * - an empty or unlistable vault never deletes a file on the target that was not deleted on purpose;
 * - the queues drain;
 * - no text of a note encrypted before it ever left its device reaches the target as plaintext.
 * A failure names its target, seed and action, so the run can be replayed.
 */
import * as prng from './random';
import { NoteCrypto, encryptNoteFile, openContainer, type MasterKey } from '../../../src/crypto';
import { CrdtLogStore, NoteDoc, isSyncablePath, type SyncBackend, type SyncResult } from '../../../src/sync';
import {
  crdtLogPathFor,
  isEncryptedNotePath,
  isNotePath,
  isServicePath,
  noteStemOf,
  parentPathOf,
  randomBytes,
  utf8Decode,
  utf8Encode,
  versionsPathFor,
  writeAtomic,
} from '../../../src/vault';
import { uniqueNameAsync } from '../../../src/notes/naming';
import { errorTextsFor } from '../../../src/i18n';
import { FuzzDevice } from './devices';

/** Each device's own connection to one shared target (and one more to inspect it). */
export type Connect = () => SyncBackend;

export interface FuzzOptions {
  seed: number;
  actions: number;
  /** A fresh, empty target: answers how to connect to it. */
  target: () => Promise<Connect> | Connect;
  /** Names the target in a failure. */
  targetName?: string;
  /** Actions between quiet points. */
  quietEvery?: number;
  faultRate?: number;
  /** Receives one line per action and per sync, for following a failing seed. */
  trace?: (line: string) => void;
}

export interface FuzzReport {
  seed: number;
  actions: number;
  quietPoints: number;
  syncs: number;
  merged: number;
  conflicts: number;
  faults: number;
  restarts: number;
  encrypted: number;
  concurrent: number;
  removed: number;
}

const FOLDERS = ['', 'Папка', 'Работа/Планы', 'с пробелом'];
const NAMES = ['План', 'Идеи', 'Дневник', 'Список покупок', 'Заметка'];
const DEVICE_NAMES = ['laptop', 'phone', 'tablet'];

export class FuzzFailure extends Error {}

const HELD_TEXT = errorTextsFor('ru').errors.targetLooksIncomplete;

/** What the run keeps of the users' writing. */
class Ledger {
  /** Tokens saved and not edited away by a device that held them. */
  readonly live = new Set<string>();
  /** The device that saved each token. */
  readonly savedBy = new Map<string, string>();
  /** Notes trashed on purpose since the last quiet point: their paths and texts then. */
  readonly trashed = new Map<string, string>();
  /** Paths saved since the last quiet point: a note edited elsewhere after a trash stays. */
  readonly edited = new Set<string>();
  /** The names those notes left, with their texts then. */
  readonly left: { path: string; text: string }[] = [];
  /** Some run since the last quiet point held its removals. */
  held = false;
  /** Each device's restarts at the last quiet point. */
  readonly restartsSeen = new Map<string, number>();
  /** Tokens of notes encrypted before they ever left their device. */
  readonly secret = new Set<string>();
  private counter = 0;

  token(device: string): string {
    this.counter++;
    const token = `⟦${device}-${this.counter}⟧`;
    this.savedBy.set(token, device);
    return token;
  }
}

const TOKEN = /⟦[^⟦⟧\n]+⟧/g;
const tokensOf = (text: string): string[] => text.match(TOKEN) ?? [];

export async function runFuzz(options: FuzzOptions): Promise<FuzzReport> {
  const rng = prng.create(options.seed);
  const connect = await options.target();
  const target = connect();
  const devices = DEVICE_NAMES.map((name) => new FuzzDevice(name, connect(), rng));
  const ledger = new Ledger();
  const crypto = new NoteCrypto();
  const master = await crypto.importMaster(randomBytes(32), randomBytes(16));
  const report: FuzzReport = {
    seed: options.seed,
    actions: 0,
    quietPoints: 0,
    syncs: 0,
    merged: 0,
    conflicts: 0,
    faults: 0,
    restarts: 0,
    encrypted: 0,
    concurrent: 0,
    removed: 0,
  };
  const quietEvery = options.quietEvery ?? 25;
  const count = (result: SyncResult, device?: string) => {
    options.trace?.(`  sync ${device ?? ''}: ${JSON.stringify({ ...result, ignored: undefined, noteCount: undefined, bytes: undefined })}`);
    report.syncs++;
    report.merged += result.merged;
    report.conflicts += result.conflicts;
    report.removed += result.removed ?? 0;
    // A listing missing most of what a device synchronised removes nothing there: moves made
    // elsewhere then leave their old names (kept, nothing lost) until the next quiet point.
    if (result.messages.includes(HELD_TEXT)) ledger.held = true;
  };
  const fail = (step: number, message: string): never => {
    if (options.trace !== undefined) {
      for (const device of devices) {
        for (const [path, file] of device.storage.files) {
          if (isEncryptedNotePath(path) || path.startsWith('.pernoka/crdt/')) options.trace(`${device.name} holds ${path} (${file.data.length} bytes)`);
          else options.trace(`${device.name} holds ${path}: ${JSON.stringify(utf8Decode(file.data)).slice(0, 600)}`);
        }
      }
    }
    const name = options.targetName === undefined ? '' : ` over ${options.targetName}`;
    throw new FuzzFailure(
      `sync fuzz failed${name} — seed ${options.seed}, action ${step} of ${options.actions} (replay: FUZZ_SEED=${options.seed} FUZZ_ACTIONS=${options.actions}): ${message}`,
    );
  };

  const trace = options.trace ?? (() => undefined);
  const ctx: ActionContext = { rng, devices, ledger, crypto, master, target, count, report, trace };
  for (let step = 1; step <= options.actions; step++) {
    for (const device of devices) device.backend.faultRate = options.faultRate ?? 0.04;
    try {
      await randomAction(ctx);
    } catch (error) {
      fail(step, `action threw: ${error instanceof Error ? (error.stack ?? error.message) : String(error)}`);
    }
    report.actions = step;
    if (step % quietEvery === 0 || step === options.actions) {
      const problem = await quietPoint(ctx);
      report.quietPoints++;
      if (problem !== null) fail(step, problem);
    }
  }
  report.faults = devices.reduce((sum, device) => sum + device.backend.faults.length, 0);
  report.restarts = devices.reduce((sum, device) => sum + device.restarts, 0);
  return report;
}

interface ActionContext {
  rng: prng.PRNG;
  devices: FuzzDevice[];
  ledger: Ledger;
  crypto: NoteCrypto;
  master: MasterKey;
  target: SyncBackend;
  count: (result: SyncResult, device?: string) => void;
  report: FuzzReport;
  trace: (line: string) => void;
}

function plainNotes(device: FuzzDevice): string[] {
  return [...device.storage.files.keys()].filter((path) => !isServicePath(path) && isNotePath(path) && !isEncryptedNotePath(path)).sort();
}

/** A save as the controller makes it: in the note's write turn, then queued; the note's log follows. */
async function save(device: FuzzDevice, path: string, text: string): Promise<void> {
  await device.turns.run(path, async () => {
    await writeAtomic(device.storage, path, utf8Encode(text));
  });
  await device.queue.enqueue(path, 'put');
  const id = device.vault.metaOf(path).id;
  const logs = new CrdtLogStore(device.storage, device.name);
  if ((await logs.load(id)) !== null) {
    const doc = await logs.loadDoc(id, text);
    await device.turns.run(logs.pathFor(id), () => logs.save(id, doc));
    doc.destroy();
    await device.queue.enqueue(logs.pathFor(id), 'put');
  }
}

async function edit(ctx: ActionContext, device: FuzzDevice): Promise<void> {
  const notes = plainNotes(device);
  if (notes.length === 0) return create(ctx, device);
  const path = prng.oneOf(ctx.rng, notes);
  const text = utf8Decode((await device.storage.read(path)) ?? new Uint8Array());
  const lines = text.split('\n');
  const at = prng.int32(ctx.rng, 0, lines.length - 1);
  const choice = prng.int32(ctx.rng, 0, 9);
  if (choice < 5) lines.splice(at + 1, 0, `строка ${ctx.ledger.token(device.name)}`);
  else {
    // This device held the line: what it edits away is its user's choice.
    for (const token of tokensOf(lines[at])) ctx.ledger.live.delete(token);
    if (choice < 8) lines[at] = `правка ${ctx.ledger.token(device.name)}`;
    else lines.splice(at, 1);
  }
  const next = lines.join('\n');
  for (const token of tokensOf(next)) if (!tokensOf(text).includes(token)) ctx.ledger.live.add(token);
  ctx.trace(`${device.name} edits ${path}: ${JSON.stringify(text)} → ${JSON.stringify(next)}`);
  ctx.ledger.edited.add(path);
  await save(device, path, next);
}

async function create(ctx: ActionContext, device: FuzzDevice): Promise<void> {
  const folder = prng.oneOf(ctx.rng, FOLDERS);
  const name = `${prng.oneOf(ctx.rng, NAMES)}${prng.bool(ctx.rng) ? '' : ` ${prng.int32(ctx.rng, 2, 4)}`}`;
  const path = folder === '' ? `${name}.md` : `${folder}/${name}.md`;
  if (device.storage.files.has(path) || device.storage.files.has(`${path}.enc`)) return edit(ctx, device);
  const token = ctx.ledger.token(device.name);
  ctx.ledger.live.add(token);
  const text = `# ${name}\n${token}`;
  ctx.trace(`${device.name} creates ${path}: ${JSON.stringify(text)}`);
  if (prng.int32(ctx.rng, 0, 3) === 0) {
    // Some notes carry a CRDT log from the start, as an editor with a live document writes it.
    const logs = new CrdtLogStore(device.storage, device.name);
    const doc = NoteDoc.fromMarkdown(text, device.name);
    const id = device.vault.metaOf(path).id;
    await logs.save(id, doc);
    doc.destroy();
    await device.queue.enqueue(crdtLogPathFor(id), 'put');
  }
  await save(device, path, text);
}

async function rename(ctx: ActionContext, device: FuzzDevice): Promise<void> {
  const notes = plainNotes(device);
  if (notes.length === 0) return;
  const from = prng.oneOf(ctx.rng, notes);
  const folder = prng.oneOf(ctx.rng, FOLDERS);
  const to = `${folder === '' ? '' : `${folder}/`}${noteStemOf(from)} ${prng.int32(ctx.rng, 5, 99)}.md`;
  if (device.storage.files.has(to)) return;
  ctx.trace(`${device.name} renames ${from} → ${to}`);
  ctx.ledger.left.push({ path: from, text: utf8Decode((await device.storage.read(from))!) });
  await device.turns.run(from, () => device.storage.rename(from, to));
  // As the controller queues a move: the deletion names the new path.
  await device.queue.enqueue(from, 'delete', to);
  await device.queue.enqueue(to, 'put');
}

/** Deleting moves the note into the trash of the service folder, which is never synchronised. */
async function trash(ctx: ActionContext, device: FuzzDevice): Promise<void> {
  const notes = plainNotes(device);
  if (notes.length <= 3) return;
  const path = prng.oneOf(ctx.rng, notes);
  ctx.trace(`${device.name} trashes ${path}`);
  ctx.ledger.trashed.set(path, utf8Decode((await device.storage.read(path))!));
  await device.turns.run(path, () => device.storage.rename(path, `.pernoka/trash/${device.now().toString(36)}__${path.replace(/\//g, '_')}`));
  await device.queue.enqueue(path, 'delete');
}

async function encrypt(ctx: ActionContext, device: FuzzDevice): Promise<void> {
  const notes = plainNotes(device);
  if (notes.length <= 3) return;
  const path = prng.oneOf(ctx.rng, notes);
  const text = utf8Decode((await device.storage.read(path))!);
  const tokens = tokensOf(text);
  const elsewhere = new Set(tokensOf(await textsOutside(ctx, device)));
  const neverLeft = tokens.length > 0 && tokens.every((token) => !elsewhere.has(token));
  const id = device.vault.metaOf(path).id;
  ctx.trace(`${device.name} encrypts ${path}${neverLeft ? ' (never left the device)' : ''}`);
  // Encrypting clears the note's plaintext history on purpose: what only that history kept goes.
  const history = utf8Decode((await device.storage.read(versionsPathFor(id))) ?? new Uint8Array());
  for (const token of tokensOf(history)) if (!tokens.includes(token)) ctx.ledger.live.delete(token);
  // As the controller does, the container never lands on an existing file.
  const target = await uniqueNameAsync(parentPathOf(path), noteStemOf(path), '.md.enc', (candidate) => device.storage.files.has(candidate));
  ctx.ledger.left.push({ path, text });
  const encrypted = await device.turns.run(path, () => encryptNoteFile(device.storage, ctx.crypto, path, ctx.master, null, id, { target }));
  await device.queue.enqueue(path, 'delete', encrypted);
  await device.queue.enqueue(encrypted, 'put');
  await device.queue.enqueue(crdtLogPathFor(id), 'delete');
  if (neverLeft) for (const token of tokens) ctx.ledger.secret.add(token);
  ctx.report.encrypted++;
}

/** Every text outside the device: the other devices' files and the target's. */
async function textsOutside(ctx: ActionContext, device: FuzzDevice): Promise<string> {
  const parts: string[] = [];
  for (const other of ctx.devices) {
    if (other === device) continue;
    for (const file of other.storage.files.values()) parts.push(utf8Decode(file.data));
  }
  for (const bytes of (await targetFiles(ctx.target)).values()) parts.push(utf8Decode(bytes));
  return parts.join('\n');
}

async function sync(ctx: ActionContext, device: FuzzDevice): Promise<void> {
  const crash = prng.int32(ctx.rng, 0, 19) === 0;
  if (crash) ctx.trace(`${device.name} will crash before saving its state`);
  device.storage.crashArmed = crash;
  try {
    ctx.count(await device.engine.sync(), device.name);
  } catch (error) {
    if (!crash) throw error;
  }
  if (crash) {
    device.storage.crashArmed = false;
    await device.restart();
  }
}

/** A save lands while the engine works on the vault. */
async function editDuringSync(ctx: ActionContext, device: FuzzDevice): Promise<void> {
  ctx.trace(`${device.name} syncs and saves meanwhile`);
  const running = device.engine.sync();
  for (let i = prng.int32(ctx.rng, 0, 12); i > 0; i--) await Promise.resolve();
  await edit(ctx, device);
  ctx.count(await running, device.name);
}

/** Two devices sync at once; a save may land while both runs are under way. */
async function concurrentSync(ctx: ActionContext, device: FuzzDevice): Promise<void> {
  const other = prng.oneOf(ctx.rng, ctx.devices.filter((candidate) => candidate !== device));
  ctx.trace(`${device.name} and ${other.name} sync at once`);
  ctx.report.concurrent++;
  const runs = [device.engine.sync(), other.engine.sync()];
  if (prng.bool(ctx.rng)) {
    for (let i = prng.int32(ctx.rng, 0, 12); i > 0; i--) await Promise.resolve();
    await edit(ctx, prng.bool(ctx.rng) ? device : other);
  }
  const [one, two] = await Promise.all(runs);
  ctx.count(one, device.name);
  ctx.count(two, other.name);
}

/** A vault that cannot be listed holds everything back: nothing leaves the target unless deleted on purpose. */
async function unlistableSync(ctx: ActionContext, device: FuzzDevice): Promise<void> {
  const before = await targetFiles(ctx.target);
  const queuedDeletes = new Set(device.queue.list().filter((c) => c.kind === 'delete').map((c) => c.path));
  ctx.trace(`${device.name} syncs with a vault it cannot list`);
  device.storage.unlistable = true;
  try {
    ctx.count(await device.engine.sync(), device.name);
  } finally {
    device.storage.unlistable = false;
  }
  const after = await targetFiles(ctx.target);
  for (const path of before.keys()) {
    if (!after.has(path) && !queuedDeletes.has(path)) throw new Error(`an unlistable vault deleted ${path} from the target`);
  }
}

async function randomAction(ctx: ActionContext): Promise<void> {
  const device = prng.oneOf(ctx.rng, ctx.devices);
  const roll = prng.int32(ctx.rng, 0, 99);
  if (roll < 30) return edit(ctx, device);
  if (roll < 42) return create(ctx, device);
  if (roll < 47) return rename(ctx, device);
  if (roll < 51) return trash(ctx, device);
  if (roll < 54) return encrypt(ctx, device);
  if (roll < 60) {
    device.backend.online = !device.backend.online;
    ctx.trace(`${device.name} goes ${device.backend.online ? 'online' : 'offline'}`);
    return;
  }
  if (roll < 65) return editDuringSync(ctx, device);
  if (roll < 67) return unlistableSync(ctx, device);
  if (roll < 77) return concurrentSync(ctx, device);
  return sync(ctx, device);
}

/** The target's files with their bytes. */
async function targetFiles(target: SyncBackend): Promise<Map<string, Uint8Array>> {
  const out = new Map<string, Uint8Array>();
  for (const entry of await target.list()) {
    const got = await target.get(entry.path);
    if (got !== null) out.set(entry.path, got.data);
  }
  return out;
}

/** The device's syncable files. */
function syncableFiles(device: FuzzDevice): Map<string, Uint8Array> {
  const out = new Map<string, Uint8Array>();
  for (const [path, file] of device.storage.files) if (isSyncablePath(path)) out.set(path, file.data);
  return out;
}

function sameFiles(a: Map<string, Uint8Array>, b: Map<string, Uint8Array>): string | null {
  for (const [path, bytes] of a) {
    const other = b.get(path);
    if (other === undefined) return `${path} is missing`;
    if (utf8Decode(other) !== utf8Decode(bytes) || other.length !== bytes.length) return `${path} differs`;
  }
  for (const path of b.keys()) if (!a.has(path)) return `${path} is extra`;
  return null;
}

/** All devices online without faults sync until a whole round moves nothing; then the invariants. */
async function quietPoint(ctx: ActionContext): Promise<string | null> {
  for (const device of ctx.devices) {
    device.backend.online = true;
    device.backend.faultRate = 0;
  }
  let still = false;
  for (let round = 0; round < 10; round++) {
    still = true;
    for (const device of ctx.devices) {
      const result = await device.engine.sync();
      ctx.count(result, device.name);
      if (result.state !== 'synced' || result.pushed + result.pulled + result.merged + result.conflicts > 0 || result.pending > 0) still = false;
    }
    if (still) break;
  }
  if (!still) return 'the devices did not come to rest within 10 rounds';
  for (const device of ctx.devices) if (device.queue.size > 0) return `the queue of ${device.name} did not drain`;
  const remote = await targetFiles(ctx.target);
  for (const device of ctx.devices) {
    const difference = sameFiles(remote, syncableFiles(device));
    if (difference !== null) return `${device.name} does not match the target: ${difference}`;
  }
  const { everywhere, histories } = await everythingKept(ctx);
  const kept = new Set(tokensOf(everywhere));
  for (const token of ctx.ledger.live) {
    if (kept.has(token)) continue;
    const device = ctx.ledger.savedBy.get(token) ?? '';
    if (!tokensOf(histories.get(device) ?? '').includes(token)) return `the saved line ${token} is in no note, no trash and not in the history of ${device}`;
    // Kept only in the history, as the losing side of a merge that met edits of neighbouring lines
    // is: a note's history keeps its 50 latest texts, so the line ages out of it as the note changes
    // on (its id is its path here, so a note made again under the name adds to the same history).
    ctx.ledger.live.delete(token);
  }
  const files = ctx.devices[0].storage.files;
  // A device that stopped before saving its sync state remembers files older than it holds: a note
  // it pulled looks changed there, and stays when another device renamed it (kept, nothing lost).
  const crashed = ctx.devices.some((device) => device.restarts > (ctx.ledger.restartsSeen.get(device.name) ?? 0));
  for (const device of ctx.devices) ctx.ledger.restartsSeen.set(device.name, device.restarts);
  const exempt = crashed || ctx.ledger.held;
  ctx.ledger.held = false;
  for (const { path, text } of exempt ? [] : ctx.ledger.left) {
    const there = files.get(path);
    if (there !== undefined && !ctx.ledger.edited.has(path) && tokensOf(text).length > 0 && utf8Decode(there.data) === text) return `${path} was renamed, moved or encrypted and is still there`;
  }
  for (const [path, text] of exempt ? [] : ctx.ledger.trashed) {
    const there = files.get(path);
    if (there !== undefined && !ctx.ledger.edited.has(path) && tokensOf(text).length > 0 && utf8Decode(there.data) === text) {
      return `${path} was trashed on purpose and came back`;
    }
  }
  ctx.ledger.left.length = 0;
  ctx.ledger.trashed.clear();
  ctx.ledger.edited.clear();
  for (const [path, bytes] of remote) {
    if (isEncryptedNotePath(path)) continue;
    for (const token of tokensOf(utf8Decode(bytes))) {
      if (ctx.ledger.secret.has(token)) return `${path} on the target holds the plaintext ${token} of an encrypted note`;
    }
  }
  return null;
}

/** Containers opened before, by the stored bytes (a file written again gets new ones). */
const opened = new WeakMap<Uint8Array, string>();

/**
 * Every note (conflict copies included, encrypted ones opened) and trashed note of every device,
 * and each device's version history on its own.
 */
async function everythingKept(ctx: ActionContext): Promise<{ everywhere: string; histories: Map<string, string> }> {
  const parts: string[] = [];
  const histories = new Map<string, string>();
  for (const device of ctx.devices) {
    const history: string[] = [];
    for (const [path, file] of device.storage.files) {
      if (isEncryptedNotePath(path)) {
        let text = opened.get(file.data);
        if (text === undefined) opened.set(file.data, (text = (await openContainer(ctx.crypto, file.data, ctx.master)) ?? ''));
        parts.push(text);
      } else if (path.startsWith('.pernoka/versions/')) history.push(utf8Decode(file.data));
      else if (isNotePath(path) || parentPathOf(path) === '.pernoka/trash') parts.push(utf8Decode(file.data));
    }
    histories.set(device.name, history.join('\n'));
  }
  return { everywhere: parts.join('\n'), histories };
}
