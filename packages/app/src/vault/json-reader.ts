/**
 * JSON read from text that arrives in parts: the same value `JSON.parse` gives of the parts joined,
 * made without ever joining them. Containers near the top are walked here (as the writer in steps
 * walks them); each value below them is cut out of the parts and parsed on its own, so that a large
 * file (the note index snapshot) costs a part or two of text beyond the value it holds, and the page
 * is given its thread back between steps.
 */
import { readJson } from './atomic';
import { STEP_MS, nextTask, type StepOptions } from './json-steps';
import type { ReadHint, VaultStorage } from './storage';

/** How deep containers are walked; deeper values are parsed whole, one `JSON.parse` each. */
const WALK_DEPTH = 3;

const enum Expect {
  /** A value. */
  Value,
  /** A key or the end of an object just opened. */
  FirstKey,
  /** A key after a comma. */
  Key,
  /** The colon after a key. */
  Colon,
  /** A comma or the end of the object. */
  AfterMember,
  /** A value or the end of an array just opened. */
  FirstItem,
  /** A comma or the end of the array. */
  AfterItem,
  /** Nothing but blanks: the top value is complete. */
  End,
}

interface Frame {
  container: Record<string, unknown> | unknown[];
  key: string;
}

const QUOTE = 34;
const BACKSLASH = 92;
const OPEN_BRACE = 123;
const CLOSE_BRACE = 125;
const OPEN_BRACKET = 91;
const CLOSE_BRACKET = 93;
const COMMA = 44;
const COLON = 58;

const isBlank = (code: number) => code === 32 || code === 10 || code === 13 || code === 9;
const endsScalar = (code: number) => isBlank(code) || code === COMMA || code === CLOSE_BRACE || code === CLOSE_BRACKET;

/** The next quote, bracket or brace. */
const STRUCTURE = /["[\]{}]/g;

/**
 * How far the scan of a value that the text does not hold whole yet got: carried over to the text
 * with more appended, so that no part is scanned twice. Offsets count from the value's start.
 */
interface ValueScan {
  /** Where the scan goes on. */
  scanned: number;
  /** Containers open there. */
  depth: number;
  /** The opening quote of a string the scan is inside, or -1. */
  quote: number;
}

const freshScan = (): ValueScan => ({ scanned: 0, depth: 0, quote: -1 });

/**
 * Just past the closing quote of the string that opens at `quote`, looking from `from` on; -1 when
 * the text ends first.
 */
function stringEnd(text: string, quote: number, from = quote + 1): number {
  for (let at = from; ; ) {
    const close = text.indexOf('"', at);
    if (close < 0) return -1;
    let back = close - 1;
    while (text.charCodeAt(back) === BACKSLASH) back--;
    if ((close - 1 - back) % 2 === 0) return close + 1;
    at = close + 1;
  }
}

/**
 * Just past the value that starts at `start`, or -1 when the text (which may go on) ends first.
 * `ended` says the text does not go on: a number or word then ends with it.
 */
function valueEnd(text: string, start: number, scan: ValueScan, ended: boolean): number {
  const first = text.charCodeAt(start);
  if (first !== OPEN_BRACE && first !== OPEN_BRACKET) {
    if (first === QUOTE) {
      const end = stringEnd(text, start, start + Math.max(1, scan.scanned));
      if (end < 0) scan.scanned = text.length - start;
      return end;
    }
    let at = start + scan.scanned;
    while (at < text.length && !endsScalar(text.charCodeAt(at))) at++;
    scan.scanned = at - start;
    return at < text.length || ended ? at : -1;
  }
  if (scan.scanned === 0) {
    scan.scanned = 1;
    scan.depth = 1;
  }
  let at = start + scan.scanned;
  for (;;) {
    if (scan.quote >= 0) {
      const end = stringEnd(text, start + scan.quote, at);
      if (end < 0) {
        scan.scanned = text.length - start;
        return -1;
      }
      scan.quote = -1;
      at = end;
    }
    STRUCTURE.lastIndex = at;
    const found = STRUCTURE.exec(text);
    if (found === null) {
      scan.scanned = text.length - start;
      return -1;
    }
    const index = found.index;
    const code = text.charCodeAt(index);
    at = index + 1;
    if (code === QUOTE) {
      scan.quote = index - start;
      continue;
    }
    scan.depth += code === OPEN_BRACE || code === OPEN_BRACKET ? 1 : -1;
    if (scan.depth === 0) return at;
  }
}

function fail(why: string): never {
  throw new SyntaxError(`JSON: ${why}`);
}

/** Sets a member as `JSON.parse` does: an own property, also for the key "__proto__". */
function setMember(object: Record<string, unknown>, key: string, value: unknown): void {
  if (key === '__proto__') Object.defineProperty(object, key, { value, writable: true, enumerable: true, configurable: true });
  else object[key] = value;
}

/**
 * The value of the JSON text the parts make up, exactly as `JSON.parse` of their concatenation
 * gives it; rejects with a `SyntaxError` where that would throw. A failure of the parts themselves
 * is passed on as it is. The parts are let go as soon as they are read.
 */
export async function parseJsonInParts(parts: AsyncIterable<string> | Iterable<string>, options: StepOptions = {}): Promise<unknown> {
  const pause = options.pause ?? nextTask;
  const stepMs = options.stepMs ?? STEP_MS;
  const source: AsyncIterator<string> | Iterator<string> =
    Symbol.asyncIterator in parts ? (parts as AsyncIterable<string>)[Symbol.asyncIterator]() : (parts as Iterable<string>)[Symbol.iterator]();
  let text = '';
  let at = 0;
  let ended = false;
  /** Appends the next part to what is left unread; false once there is none. */
  const more = async (): Promise<boolean> => {
    if (ended) return false;
    for (;;) {
      const next = await source.next();
      if (next.done === true) {
        ended = true;
        return false;
      }
      if (next.value.length === 0) continue;
      text = at < text.length ? text.slice(at) + next.value : next.value;
      at = 0;
      return true;
    }
  };

  const stack: Frame[] = [];
  let expect = Expect.Value as Expect;
  let top: unknown;
  let scan = freshScan();
  let since = performance.now();
  let count = 0;

  /** Puts a finished value where it belongs and says what comes next. */
  const place = (value: unknown) => {
    const frame = stack[stack.length - 1];
    if (frame === undefined) {
      top = value;
      expect = Expect.End;
    } else if (Array.isArray(frame.container)) {
      frame.container.push(value);
      expect = Expect.AfterItem;
    } else {
      setMember(frame.container, frame.key, value);
      expect = Expect.AfterMember;
    }
  };

  try {
    for (;;) {
      // Blanks between tokens.
      while (at < text.length && isBlank(text.charCodeAt(at))) at++;
      if (at >= text.length) {
        if (await more()) continue;
        if (expect !== Expect.End) fail('unexpected end of text');
        return top;
      }
      const code = text.charCodeAt(at);
      switch (expect) {
        case Expect.End:
          fail(`unexpected text after the value at ${at}`);
        case Expect.Colon:
          if (code !== COLON) fail('a colon expected');
          at++;
          expect = Expect.Value;
          continue;
        case Expect.AfterMember:
        case Expect.AfterItem: {
          const close = expect === Expect.AfterMember ? CLOSE_BRACE : CLOSE_BRACKET;
          if (code === COMMA) {
            at++;
            expect = expect === Expect.AfterMember ? Expect.Key : Expect.Value;
          } else if (code === close) {
            at++;
            place(stack.pop()!.container);
          } else fail('a comma or the end of a container expected');
          continue;
        }
        case Expect.FirstKey:
        case Expect.Key: {
          if (code === CLOSE_BRACE && expect === Expect.FirstKey) {
            at++;
            place(stack.pop()!.container);
            continue;
          }
          if (code !== QUOTE) fail('a key expected');
          const end = stringEnd(text, at);
          if (end < 0) {
            if (await more()) continue;
            fail('unexpected end of text');
          }
          stack[stack.length - 1].key = JSON.parse(text.slice(at, end)) as string;
          at = end;
          expect = Expect.Colon;
          continue;
        }
        case Expect.FirstItem:
          if (code === CLOSE_BRACKET) {
            at++;
            place(stack.pop()!.container);
            continue;
          }
          expect = Expect.Value;
          break;
        case Expect.Value:
          break;
      }
      // A value: walked when it is a container near the top, else cut out whole and parsed.
      if (stack.length < WALK_DEPTH && (code === OPEN_BRACE || code === OPEN_BRACKET)) {
        at++;
        if (code === OPEN_BRACE) {
          stack.push({ container: {}, key: '' });
          expect = Expect.FirstKey;
        } else {
          stack.push({ container: [], key: '' });
          expect = Expect.FirstItem;
        }
        continue;
      }
      const end = valueEnd(text, at, scan, ended);
      if (end < 0) {
        // What is read is cut off the text: the scan's offsets count from the value's start. A number
        // or word at the very end is scanned once more, as ended by the text.
        if ((await more()) || (ended && code !== QUOTE && code !== OPEN_BRACE && code !== OPEN_BRACKET)) continue;
        fail('unexpected end of text');
      }
      scan = freshScan();
      place(JSON.parse(text.slice(at, end)));
      at = end;
      if ((++count & 15) === 0 && performance.now() - since >= stepMs) {
        await pause();
        since = performance.now();
      }
    }
  } finally {
    if (!ended) void Promise.resolve(source.return?.()).catch(() => undefined);
  }
}

/**
 * `readJson` for a large file: the same value, parsed from the file's text in parts as they come
 * (null when the file is missing or does not parse). Where the parts fail to come (the file changed
 * while it was read, a piece failed), the file is read whole once more with `readJson`.
 */
export async function readJsonInParts(storage: VaultStorage, path: string, hint?: ReadHint, options?: StepOptions): Promise<unknown> {
  if (typeof storage.readTextInParts !== 'function') return readJson(storage, path, hint);
  const parts = await storage.readTextInParts(path, hint);
  if (parts === null) return null;
  try {
    return await parseJsonInParts(parts, options);
  } catch (error) {
    if (error instanceof SyntaxError) return null;
    return readJson(storage, path, hint);
  }
}
