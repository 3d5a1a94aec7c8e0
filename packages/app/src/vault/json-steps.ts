/**
 * JSON written in steps: the same text `JSON.stringify` makes, produced piece by piece with the page
 * given back its thread between steps, so that a large file (the note index snapshot) never holds the
 * page for long. Containers near the top are walked here; what lies below them is one piece each.
 */
import { writeAtomic } from './atomic';
import type { VaultStorage } from './storage';

/** Longest stretch of work between two yields, in milliseconds. */
export const STEP_MS = 8;
/**
 * Size of the blocks the text is encoded into: each is one request of a write in parts, whose
 * hand-over holds the page about 3 ms per MiB in the desktop web view.
 */
const BLOCK_BYTES = 1 << 20;
/** How deep containers are walked piece by piece; deeper ones are stringified whole. */
const WALK_DEPTH = 3;

export interface StepOptions {
  /** Gives the thread back; the default waits for the next task of the event loop. */
  pause?: () => Promise<void>;
  /** Longest stretch of work between pauses (milliseconds). */
  stepMs?: number;
}

/**
 * What the page posts itself to wait for its next task: one text per copy of this module, since a
 * page may hold more than one (a script injected beside the app's, a test's bundle), and each copy
 * stops the messages it takes for its own.
 */
const NEXT_TASK = `pernoka:next-task:${Math.random().toString(36).slice(2)}`;
/** Those waiting for the message posted last. */
let waiting: (() => void)[] = [];
let listening = false;

function onNextTask(event: MessageEvent): void {
  // Another window posting the same text could only wake the waiters a task early.
  if (event.data !== NEXT_TASK) return;
  event.stopImmediatePropagation();
  const ready = waiting;
  waiting = [];
  for (const resolve of ready) resolve();
}

/**
 * Waits for the next task, without timer clamping: in a page, a message the window posts itself
 * (handled in the page's own process; a message channel's messages pass through another process of
 * the desktop web view and take milliseconds); elsewhere a message channel, else a timer.
 */
export function nextTask(): Promise<void> {
  if (typeof window !== 'undefined' && typeof window.postMessage === 'function' && typeof window.addEventListener === 'function') {
    if (!listening) {
      window.addEventListener('message', onNextTask, true);
      listening = true;
    }
    return new Promise((resolve) => {
      waiting.push(resolve);
      // One message wakes everyone waiting when it comes.
      if (waiting.length === 1) window.postMessage(NEXT_TASK, '*');
    });
  }
  if (typeof MessageChannel === 'undefined') return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/**
 * Calls `each` for every item in order, giving the thread back whenever the work since the last
 * pause took `stepMs` or more. The items may change meanwhile, as a live iterator allows.
 */
export async function eachInSteps<T>(items: Iterable<T>, each: (item: T) => void, options: StepOptions = {}): Promise<void> {
  const pause = options.pause ?? nextTask;
  const stepMs = options.stepMs ?? STEP_MS;
  let since = performance.now();
  let count = 0;
  for (const item of items) {
    each(item);
    // The clock is read every few items: one item can cost a while (a long note's text put together).
    if ((++count & 7) === 0 && performance.now() - since >= stepMs) {
      await pause();
      since = performance.now();
    }
  }
}

function walkable(value: unknown): value is Record<string, unknown> | unknown[] {
  if (typeof value !== 'object' || value === null) return false;
  if (Array.isArray(value)) return true;
  const proto = Object.getPrototypeOf(value) as unknown;
  return proto === Object.prototype || proto === null;
}

/** A value as `JSON.stringify` sees it under a key: after `toJSON`, or undefined when it is left out. */
function prepared(key: string, value: unknown): unknown {
  if (typeof value === 'object' && value !== null && typeof (value as { toJSON?: unknown }).toJSON === 'function') {
    value = (value as { toJSON: (key: string) => unknown }).toJSON(key);
  }
  return typeof value === 'function' || typeof value === 'symbol' ? undefined : value;
}

/** The pieces of the value's JSON text, in order. */
function* pieces(value: unknown, depth: number): Generator<string> {
  if (depth >= WALK_DEPTH || !walkable(value)) {
    yield JSON.stringify(value) ?? 'null';
    return;
  }
  if (Array.isArray(value)) {
    yield '[';
    for (let i = 0; i < value.length; i++) {
      if (i > 0) yield ',';
      const item = prepared(String(i), value[i]);
      if (item === undefined) yield 'null';
      else yield* pieces(item, depth + 1);
    }
    yield ']';
    return;
  }
  yield '{';
  let first = true;
  for (const key of Object.keys(value)) {
    const item = prepared(key, value[key]);
    if (item === undefined) continue;
    yield `${first ? '' : ','}${JSON.stringify(key)}:`;
    first = false;
    yield* pieces(item, depth + 1);
  }
  yield '}';
}

/**
 * The UTF-8 bytes of `JSON.stringify (value)`, made in steps, as blocks of `BLOCK_BYTES` (the last
 * one shorter): each block is new, so one may be sent away while the next is made.
 */
export async function* jsonBlocksInSteps(value: unknown, options: StepOptions = {}): AsyncGenerator<Uint8Array, void, undefined> {
  const pause = options.pause ?? nextTask;
  const stepMs = options.stepMs ?? STEP_MS;
  const encoder = new TextEncoder();
  // Pieces are encoded straight into blocks of one size: no joined texts, and no step ever copies
  // more than one block, however large the text grows.
  let block = new Uint8Array(BLOCK_BYTES);
  let at = 0;
  let since = performance.now();
  const top = prepared('', value);
  for (const piece of top === undefined ? ['null'] : pieces(top, 0)) {
    let rest = piece;
    for (;;) {
      const { read, written } = encoder.encodeInto(rest, block.subarray(at));
      at += written;
      if (read === rest.length) break;
      rest = rest.slice(read);
      yield block.subarray(0, at);
      block = new Uint8Array(BLOCK_BYTES);
      at = 0;
      since = performance.now();
    }
    if (performance.now() - since >= stepMs) {
      await pause();
      since = performance.now();
    }
  }
  yield block.subarray(0, at);
}

/** The UTF-8 bytes of `JSON.stringify (value)`, made in steps. */
export async function jsonBytesInSteps(value: unknown, options: StepOptions = {}): Promise<Uint8Array> {
  const pause = options.pause ?? nextTask;
  const stepMs = options.stepMs ?? STEP_MS;
  const blocks: Uint8Array[] = [];
  for await (const block of jsonBlocksInSteps(value, options)) blocks.push(block);
  let total = 0;
  for (const part of blocks) total += part.length;
  const out = new Uint8Array(total);
  let offset = 0;
  let since = performance.now();
  for (const part of blocks) {
    out.set(part, offset);
    offset += part.length;
    if (performance.now() - since >= stepMs) {
      await pause();
      since = performance.now();
    }
  }
  return out;
}

/**
 * `writeJson` for a large value: the same compact text, made in steps, written atomically. A storage
 * that writes in parts gets the blocks as they are made, never the whole text at once.
 */
export async function writeJsonInSteps(storage: VaultStorage, path: string, value: unknown, options: StepOptions = {}): Promise<void> {
  if (typeof storage.writeInParts === 'function') {
    await storage.writeInParts(path, jsonBlocksInSteps(value, options));
    return;
  }
  await writeAtomic(storage, path, await jsonBytesInSteps(value, options));
}
