/**
 * The page half of the host bridge.
 *
 * Wire format (the host's half lives in src/platform/bridge_scheme.cpp):
 * - A command is a POST to `ipc://localhost/<command>`, the command name percent-encoded
 *   (`plugin:fs|read_file` → `plugin%3Afs%7Cread_file`).
 * - JSON commands send `Content-Type: application/json` and a JSON object of arguments.
 *   Raw commands send `Content-Type: application/octet-stream`, the bytes as the body and their
 *   own headers (`x-vault-path`, `x-save-name`), percent-encoded values.
 * - The host answers 200 with `application/json` (a JSON value, `null` for nothing) or
 *   `application/octet-stream` (raw bytes, e.g. `pdf_render`). A failure answers 400 with a
 *   JSON string, the one error text, which the page receives as `HostError.message`.
 * - Events go the other way: the host calls `window.__pernokaBridge.deliver(name, json)`.
 *   `plugin:event|listen` / `plugin:event|unlisten` with `{event}` tell the host which events
 *   the page listens for (the host holds back "pernoka://open-file" until someone does).
 */

export const BRIDGE_ORIGIN = 'ipc://localhost/';

/** A rejected host command: `message` is the host's own error text, unchanged. */
export class HostError extends Error {
  readonly command: string;
  constructor(command: string, message: string) {
    super(message);
    this.name = 'HostError';
    this.command = command;
  }
}

export interface BridgeRequest {
  body: Uint8Array | string;
  headers: Record<string, string>;
}

export interface BridgeAnswer {
  status: number;
  contentType: string;
  body: Uint8Array;
}

/** Carries one request to the host; the default one uses fetch over the bridge scheme. */
export type BridgeTransport = (command: string, request: BridgeRequest) => Promise<BridgeAnswer>;

const fetchTransport: BridgeTransport = async (command, request) => {
  const response = await fetch(BRIDGE_ORIGIN + encodeURIComponent(command), {
    method: 'POST',
    headers: request.headers,
    body: request.body as BodyInit,
  });
  return {
    status: response.status,
    contentType: response.headers.get('content-type') ?? '',
    body: new Uint8Array(await response.arrayBuffer()),
  };
};

let transport: BridgeTransport = fetchTransport;

/** Swap the transport (the fake host of page tests does this); answers the previous one. */
export function setBridgeTransport(next: BridgeTransport | null): BridgeTransport {
  const previous = transport;
  transport = next ?? fetchTransport;
  return previous;
}

const decoder = new TextDecoder();

function errorText(command: string, answer: BridgeAnswer): string {
  const text = decoder.decode(answer.body);
  try {
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed === 'string') return parsed;
    return JSON.stringify(parsed);
  } catch {
    return text || `${command}: ${answer.status}`;
  }
}

/** How many requests went to the host and how many are still waiting for their answer (benches read it). */
export interface BridgeTraffic {
  sent: number;
  inFlight: number;
  byCommand: Record<string, number>;
}

export const bridgeTraffic: BridgeTraffic = { sent: 0, inFlight: 0, byCommand: {} };

async function send(command: string, request: BridgeRequest): Promise<BridgeAnswer> {
  let answer: BridgeAnswer;
  bridgeTraffic.sent++;
  bridgeTraffic.inFlight++;
  bridgeTraffic.byCommand[command] = (bridgeTraffic.byCommand[command] ?? 0) + 1;
  try {
    answer = await transport(command, request);
  } catch (err) {
    throw new HostError(command, err instanceof Error ? err.message : String(err));
  } finally {
    bridgeTraffic.inFlight--;
  }
  if (answer.status < 200 || answer.status >= 300) throw new HostError(command, errorText(command, answer));
  return answer;
}

function decodeAnswer<T>(answer: BridgeAnswer): T {
  if (answer.contentType.startsWith('application/octet-stream')) return answer.body as T;
  const text = decoder.decode(answer.body);
  return (text === '' ? null : JSON.parse(text)) as T;
}

/** Invoke a command with JSON arguments; answers its JSON value (raw answers come as bytes). */
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const answer = await send(command, {
    body: JSON.stringify(args),
    headers: { 'content-type': 'application/json' },
  });
  return decodeAnswer<T>(answer);
}

/** Invoke a command with a raw byte body and its headers (values are percent-encoded here). */
export async function invokeRaw<T = unknown>(
  command: string,
  body: Uint8Array,
  headers: Record<string, string> = {},
): Promise<T> {
  const encoded: Record<string, string> = { 'content-type': 'application/octet-stream' };
  for (const [key, value] of Object.entries(headers)) encoded[key.toLowerCase()] = encodeURIComponent(value);
  const answer = await send(command, { body, headers: encoded });
  return decodeAnswer<T>(answer);
}

/** Invoke a command that answers raw bytes (JSON byte arrays are accepted too). */
export async function invokeBytes(command: string, args: Record<string, unknown> = {}): Promise<Uint8Array> {
  const value = await invoke<Uint8Array | number[] | null>(command, args);
  if (value instanceof Uint8Array) return value;
  if (Array.isArray(value)) return Uint8Array.from(value);
  throw new HostError(command, `${command}: ответ не содержит байтов`);
}

type Handler = (payload: unknown) => void;
const handlers = new Map<string, Set<Handler>>();

/** Called by the host for every event it sends. */
function deliver(name: string, json: string): void {
  const set = handlers.get(name);
  if (!set || set.size === 0) return;
  let payload: unknown = null;
  try {
    payload = json === '' ? null : JSON.parse(json);
  } catch {
    payload = json;
  }
  for (const handler of [...set]) {
    try {
      handler(payload);
    } catch (err) {
      console.error(`обработчик события ${name} упал`, err);
    }
  }
}

/** Deliver an event as the host would (the fake host and tests use it). */
export function emitToPage(name: string, payload: unknown): void {
  deliver(name, JSON.stringify(payload ?? null));
}

declare global {
  interface Window {
    __pernokaBridge?: { deliver: (name: string, json: string) => void; traffic?: BridgeTraffic };
  }
}
if (typeof window !== 'undefined') window.__pernokaBridge = { deliver, traffic: bridgeTraffic };

/**
 * Listen for a host event. Answers a stop function at once: calling it before the host has taken
 * the subscription still ends it as soon as it exists.
 */
export function listen<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  let set = handlers.get(event);
  const first = !set || set.size === 0;
  if (!set) {
    set = new Set();
    handlers.set(event, set);
  }
  const own: Handler = (payload) => handler(payload as T);
  set.add(own);
  const established = first ? invoke('plugin:event|listen', { event }).catch(() => null) : Promise.resolve(null);
  let stopped = false;
  return () => {
    if (stopped) return;
    stopped = true;
    set.delete(own);
    if (set.size === 0) void established.then(() => invoke('plugin:event|unlisten', { event }).catch(() => null));
  };
}

/** Whether the page runs inside the host (as opposed to a plain browser). */
export function insideHost(): boolean {
  return typeof location !== 'undefined' && location.protocol === 'app:';
}
