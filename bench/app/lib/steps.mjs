// Time limits for the steps of a bench: a step that does not finish ends the bench with a message
// naming it, instead of waiting for ever (a page whose animation frames never come, a web view that
// stopped answering).

/** The error of a step that ran out of time. */
export class StepTimeout extends Error {}

/**
 * Runs `work` (a function answering a promise) and answers its result, or rejects with a
 * `StepTimeout` naming the step once `seconds` have passed. The work itself cannot be stopped from
 * here: the caller's cleanup (closing the browser or the app) ends it.
 */
export async function step(what, seconds, work) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new StepTimeout(`bench step "${what}" did not finish within ${seconds} s`)), seconds * 1000);
  });
  try {
    return await Promise.race([Promise.resolve().then(work), limit]);
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Ends the process with `message` and exit code 1 after `seconds`, whatever is still pending (the
 * whole run's limit, and the last word when a cleanup itself hangs). Answers the function that
 * disarms it.
 */
export function deadline(what, seconds) {
  const timer = setTimeout(() => {
    console.error(`${what}: did not finish within ${seconds} s; stopped`);
    process.exit(1);
  }, seconds * 1000);
  timer.unref();
  return () => clearTimeout(timer);
}

/** Runs `cleanup`, giving it `seconds` before the process ends with a message. */
export async function cleanUp(what, seconds, cleanup) {
  const disarm = deadline(`${what} (cleaning up)`, seconds);
  try {
    await cleanup();
  } finally {
    disarm();
  }
}
