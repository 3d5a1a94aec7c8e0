/**
 * The page half of the quick-note bench, injected into the running app as one script: the list's
 * readiness and the saves of existing notes (the baseline) as the vault bench times them, and the
 * quick notes timed the same way.
 */
import { bridgeIdle, controller, nextTask, traffic } from './vault-page.mjs';

export { saves, whenListReady } from './vault-page.mjs';

/**
 * Saves `count` quick notes into the first top-level folder, one after another, as the quick-note
 * sheet does. Each sample lasts until the last of: the save answered, its writes settled, the list
 * holds the new note, and the last answer of a host request came (two quiet turns afterwards confirm
 * that none followed, and are not counted); the requests are those it sent.
 */
export async function quickNotes(count) {
  const c = controller();
  await bridgeIdle();
  const folder = c.getState().folders.find((node) => !node.system)?.path;
  const ms = [];
  const requests = [];
  const byCommand = {};
  let answeredAt = 0;
  const pageFetch = window.fetch;
  window.fetch = function timed(...args) {
    return pageFetch.apply(this, args).finally(() => (answeredAt = performance.now()));
  };
  try {
    for (let i = 0; i < count; i++) {
      const sent = traffic().sent;
      const before = { ...traffic().byCommand };
      const start = performance.now();
      answeredAt = start;
      const path = await c.saveQuickNote(`Быстрая мысль ${i}\nпозвонить до пятницы`, folder);
      if (path === null) throw new Error('the quick note was not saved');
      await c.settleWrites();
      while (!c.getState().notes.some((note) => note.path === path)) await nextTask();
      const listedAt = performance.now();
      await bridgeIdle();
      ms.push(Math.max(listedAt, answeredAt) - start);
      requests.push(traffic().sent - sent);
      for (const [command, n] of Object.entries(traffic().byCommand)) {
        if (n !== (before[command] ?? 0)) byCommand[command] = (byCommand[command] ?? 0) + n - (before[command] ?? 0);
      }
    }
  } finally {
    window.fetch = pageFetch;
  }
  return { ms, requests, byCommand, folder, notes: c.getState().notes.length };
}
