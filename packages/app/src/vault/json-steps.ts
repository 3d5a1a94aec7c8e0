/**
 * JSON written in steps: the same text `JSON.stringify` makes, produced piece by piece with the page
 * given back its thread between steps, so that a large file (the note index snapshot) never holds the
 * page for long. Containers near the top are walked here; what lies below them is one piece each.
 */
import { writeAtomic } from './atomic';
import type { VaultStorage } from './storage';

/** Longest stretch of work between two yields, in milliseconds. */
const STEP_MS = 8;
/** Characters gathered before they are encoded into one chunk of bytes. */
const CHUNK_CHARS = 1 << 18;
/** How deep containers are walked piece by piece; deeper ones are stringified whole. */
const WALK_DEPTH = 3;

export interface StepOptions {
  /** Gives the thread back; the default waits for the next task of the event loop. */
  pause?: () => Promise<void>;
  /** Longest stretch of work between pauses (milliseconds). */
  stepMs?: number;
}

/** Waits for the next task: a message turn where there is one (no timer clamping), else a timer. */
export function nextTask(): Promise<void> {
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

/** The UTF-8 bytes of `JSON.stringify (value)`, made in steps. */
export async function jsonBytesInSteps(value: unknown, options: StepOptions = {}): Promise<Uint8Array> {
  const pause = options.pause ?? nextTask;
  const stepMs = options.stepMs ?? STEP_MS;
  const encoder = new TextEncoder();
  const chunks: Uint8Array[] = [];
  let text: string[] = [];
  let gathered = 0;
  let since = performance.now();
  const flush = () => {
    if (gathered === 0) return;
    chunks.push(encoder.encode(text.join('')));
    text = [];
    gathered = 0;
  };
  const due = () => performance.now() - since >= stepMs;
  const breathe = async () => {
    await pause();
    since = performance.now();
  };
  const top = prepared('', value);
  for (const piece of top === undefined ? ['null'] : pieces(top, 0)) {
    text.push(piece);
    gathered += piece.length;
    if (gathered >= CHUNK_CHARS) flush();
    if (due()) await breathe();
  }
  flush();
  let total = 0;
  for (const chunk of chunks) total += chunk.length;
  const out = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
    if (due()) await breathe();
  }
  return out;
}

/** `writeJson` for a large value: the same compact text, made in steps, written atomically. */
export async function writeJsonInSteps(storage: VaultStorage, path: string, value: unknown, options: StepOptions = {}): Promise<void> {
  await writeAtomic(storage, path, await jsonBytesInSteps(value, options));
}
