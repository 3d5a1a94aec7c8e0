/**
 * The key presses that have reached the page since it loaded. The web view hands the page one key at a
 * time, each once the page has answered the one before, while a click goes ahead of the keys still
 * waiting: a close clicked right after fast typing reaches the page before the last letters. The host
 * tells the flush before the close how many presses it has handed the view, and the flush waits here
 * (within a bound) until as many have arrived and gone into the text.
 */

/**
 * How long a flush waits for key presses still on their way: while they keep coming (each within
 * `KEY_STALL_MS` of the last), at most `KEY_ARRIVAL_WAIT_MS` in all, within the host's own bound for the
 * whole flush; a page that has stopped taking keys is not waited for.
 */
export const KEY_ARRIVAL_WAIT_MS = 20_000;
export const KEY_STALL_MS = 1000;
/**
 * A stall's timer that fires this much later than set found the page busy meanwhile: keys may be
 * waiting behind that work, so the stall is looked for again rather than taken.
 */
const LATE_MS = 100;

let arrived = 0;
let counting = false;
const waiting = new Set<() => void>();

/** Starts counting the key presses that reach the page; a second call changes nothing. */
export function countArrivingKeys(target: Pick<Window, 'addEventListener'> = window): void {
  if (counting) return;
  counting = true;
  target.addEventListener(
    'keydown',
    (event: Event) => {
      if (!event.isTrusted) return;
      arrived += 1;
      for (const check of [...waiting]) check();
    },
    true,
  );
}

export function arrivedKeys(): number {
  return arrived;
}

/**
 * Resolves once `expected` key presses have reached the page and what they typed is in the editor (the
 * task after the last one's); else once no press has come for `stallMs`, or after `boundMs` in all; at
 * once when nothing is expected.
 */
export function keysArrived(expected: unknown, boundMs = KEY_ARRIVAL_WAIT_MS, stallMs = KEY_STALL_MS): Promise<void> {
  if (typeof expected !== 'number' || !Number.isFinite(expected) || arrived >= expected) return Promise.resolve();
  return new Promise((resolve) => {
    let stall: ReturnType<typeof setTimeout> | null = null;
    const finish = () => {
      waiting.delete(check);
      clearTimeout(bound);
      if (stall !== null) clearTimeout(stall);
      resolve();
    };
    // A stall counts only where the page was free to take keys all along.
    const armStall = () => {
      const due = Date.now() + stallMs;
      stall = setTimeout(() => (Date.now() - due > LATE_MS ? armStall() : finish()), stallMs);
    };
    // The key's text goes into the editor while its event is handled: the task after it finds it there.
    const check = () => {
      if (stall !== null) clearTimeout(stall);
      armStall();
      if (arrived >= expected) {
        waiting.delete(check);
        setTimeout(finish, 0);
      }
    };
    const bound = setTimeout(finish, boundMs);
    armStall();
    waiting.add(check);
  });
}
