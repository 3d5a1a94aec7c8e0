/**
 * The page half of the real-app vault bench, injected into the running app as one script: it times
 * what only the page can see (a save until everything it started has settled, the first search, the
 * longest stretch the thread is held while the snapshot is written) and the same opens in memory,
 * over the bytes of the very files the app opened, as the baseline of the same run.
 */
import { NoteStore } from '../../packages/app/src/notes';
import { MemoryVaultStorage, SYNC_QUEUE_PATH, readFiles, utf8Encode, writeJson, writeText } from '../../packages/app/src/vault';

export const controller = () => {
  const debug = window.__pernokaDebug;
  if (!debug) throw new Error('no controller handle (is the page under automation?)');
  return debug.controller;
};
export const traffic = () => window.__pernokaBridge.traffic;

/** The next task of the event loop, without timer clamping. */
export function nextTask() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/** Whether the notes list shows rows (the list screen draws only the rows in view). */
function rowsDrawn() {
  return document.querySelector('[role="list"] [role="listitem"]') !== null;
}

/** The first task after the next frame was drawn: layout and paint of what the page holds now are done. */
function afterPaint() {
  return new Promise((resolve) => requestAnimationFrame(() => nextTask().then(resolve)));
}

/**
 * Resolves with the page's clock (epoch ms) and the traffic so far once the state holds `count`
 * notes and the list's rows are painted: what a user sees, not only what the page knows.
 */
export function whenListReady(count) {
  return new Promise((resolve) => {
    let known = null;
    const tick = () => {
      const debug = window.__pernokaDebug;
      const state = debug?.controller.getState();
      if (known === null && debug && state && !state.booting && debug.controller.vaultRef !== null && state.notes.length >= count) {
        known = performance.now();
      }
      // An empty vault shows no rows: knowing its notes is all there is.
      if (known !== null && (count === 0 || rowsDrawn())) {
        void afterPaint().then(() => {
          const t = traffic();
          const now = performance.now();
          resolve({ at: performance.timeOrigin + now, sincePageStart: now, drawnAfterKnownMs: now - known, traffic: { ...t, byCommand: { ...t.byCommand } } });
        });
      } else setTimeout(tick, 5);
    };
    tick();
  });
}

/** Waits until no host request has been pending for two turns in a row. */
export async function bridgeIdle() {
  for (let quiet = 0; quiet < 2; ) {
    await nextTask();
    quiet = traffic().inFlight === 0 ? quiet + 1 : 0;
  }
}

/**
 * Page time after which the start-up timers have sent their requests: the first update check goes 8 s
 * after the shell rendered (`FIRST_UPDATE_CHECK_MS`; not imported, as the page's modules here would
 * install a second bridge over the app's).
 */
const STARTUP_REQUESTS_DONE_MS = 10_000;

/**
 * Saves `count` notes one after another. Each sample lasts until the last of: the save resolved,
 * its writes settled, the list changed (the state's notes, drawn at once), and the last answer of
 * a host request came; two quiet turns of the thread afterwards confirm that no request followed
 * (one that did extends the sample), and are not counted themselves. With `floorPaths`, each save is
 * followed by one sample of the floor (`floorOnce`) on the next of them, so that both see the same
 * load of the machine; their ms are answered as `floor`.
 */
export async function saves(paths, count, floorPaths = []) {
  const c = controller();
  const store = c.vaultRef;
  const ms = [];
  const requests = [];
  const floor = [];
  // The page's own start-up requests (the first update check, 8 s after the shell rendered) are no
  // save's: once warm opens are quick, they would fall into the first samples.
  while (performance.now() < STARTUP_REQUESTS_DONE_MS) await new Promise((resolve) => setTimeout(resolve, 100));
  // The saves of a vault that is open: the search postings a warm open makes in background steps
  // are in (a save meanwhile waits for a step, at most a few milliseconds).
  for (const end = performance.now() + 120_000; store.index.postingsPending && performance.now() < end; ) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await bridgeIdle();
  // Where a save's time goes: until `save` resolved, until the list changed, the host's share (from
  // the first request sent until the last answer came, over the bridge's fetches), and what follows it.
  const phases = { saved: [], listed: [], host: [], afterHost: [] };
  // Each sample's course, in ms from its start: every host request (sent, answered, its command) and
  // when the save resolved, its writes settled and the list changed.
  const timelines = [];
  const hostSpans = [];
  const pageFetch = window.fetch;
  const timed = function timed(...args) {
    const sentAt = performance.now();
    const command = String(args[0]).split('/').pop().split('?')[0];
    return pageFetch.apply(this, args).finally(() => hostSpans.push([sentAt, performance.now(), command]));
  };
  window.fetch = timed;
  let list = null;
  let listedAt = 0;
  const unsubscribe = c.subscribe(() => {
    if (listedAt === 0 && c.getState().notes !== list) listedAt = performance.now();
  });
  try {
    for (let i = 0; i < count; i++) {
      const path = paths[i % paths.length];
      const text = `${store.metaOf(path).body}\nправка ${i}`;
      list = c.getState().notes;
      listedAt = 0;
      const sent = traffic().sent;
      hostSpans.length = 0;
      const start = performance.now();
      await c.save(path, text);
      const savedAt = performance.now();
      phases.saved.push(savedAt - start);
      await c.settleWrites();
      const settledAt = performance.now();
      while (listedAt === 0) await nextTask();
      phases.listed.push(listedAt - start);
      await bridgeIdle();
      const answeredAt = hostSpans.length ? Math.max(...hostSpans.map((span) => span[1])) : start;
      const end = Math.max(savedAt, settledAt, listedAt, answeredAt);
      ms.push(end - start);
      // The page's own work once the host's last answer came (recording the note, the lists, the draw).
      phases.afterHost.push(end - answeredAt);
      requests.push(traffic().sent - sent);
      const at = (t) => Math.round((t - start) * 10) / 10;
      timelines.push({
        ms: end - start,
        requests: hostSpans.map(([from, to, command]) => `${command} ${at(from)}→${at(to)}`),
        saved: at(savedAt),
        settled: at(settledAt),
        listed: at(listedAt),
      });
      phases.host.push(hostSpans.length ? Math.max(...hostSpans.map((s) => s[1])) - Math.min(...hostSpans.map((s) => s[0])) : 0);
      // Saves 700 ms apart would let renames and timers run between them; the bench keeps them quiet instead.
      store.pendingRenames.clear();
      if (floorPaths.length > 0) {
        window.fetch = pageFetch;
        floor.push(await floorOnce(floorPaths[i % floorPaths.length]));
        window.fetch = timed;
      }
    }
  } finally {
    unsubscribe();
    window.fetch = pageFetch;
  }
  return { ms, requests, phases, timelines, floor };
}

/**
 * Waits until the vault is settled: the start-up timers have run, the search postings of a warm open
 * are built and no host request is pending; then two seconds more for the collector.
 */
export async function settle() {
  const store = controller().vaultRef;
  while (performance.now() < STARTUP_REQUESTS_DONE_MS) await new Promise((resolve) => setTimeout(resolve, 100));
  for (const end = performance.now() + 120_000; store?.index.postingsPending && performance.now() < end; ) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await bridgeIdle();
  await new Promise((resolve) => setTimeout(resolve, 2000));
  return { notes: controller().getState().notes.length };
}

/**
 * The floor of a save: the durable writes a save of a plain note needs, alone and as a save sends
 * them (the note's atomic write beside the change queue's), with the bytes the note and the queue hold
 * now. Answers the ms they took, once no request is pending any more.
 */
async function floorOnce(path) {
  const c = controller();
  const store = c.vaultRef;
  const queue = c.changes;
  const text = store.metaOf(path).body;
  const file = { version: 1, changes: queue ? [...queue.list()] : [] };
  const start = performance.now();
  await Promise.all([writeJson(store.storage, SYNC_QUEUE_PATH, file), writeText(store.storage, path, text)]);
  const ms = performance.now() - start;
  await bridgeIdle();
  return ms;
}

/** From typing the query until the results are in the state. */
export async function firstSearch(text) {
  const c = controller();
  const before = c.getState().results;
  const start = performance.now();
  c.setQuery(text);
  while (c.getState().results === before) await nextTask();
  return { ms: performance.now() - start, hits: c.getState().results.length };
}

/** Writes the snapshot now, measuring the longest gap between turns of the thread meanwhile. */
export async function persist() {
  const store = controller().vaultRef;
  const gaps = [];
  let running = true;
  const beat = (async () => {
    let last = performance.now();
    while (running) {
      await nextTask();
      const now = performance.now();
      gaps.push(now - last);
      last = now;
    }
  })();
  const start = performance.now();
  await store.persist();
  const ms = performance.now() - start;
  running = false;
  await beat;
  const stat = await store.storage.stat('.pernoka/index.json');
  gaps.sort((a, b) => b - a);
  return { ms, longestTaskMs: gaps[0] ?? 0, nextLongestMs: gaps.slice(1, 5), bytes: stat?.size ?? 0 };
}

/** The time of an open alone; the store is closed afterwards (writing a snapshot it owes), not timed. */
async function timedOpen(storage, options) {
  const start = performance.now();
  const store = await NoteStore.open(storage, options);
  const ms = performance.now() - start;
  await store.close();
  return ms;
}

/** The in-memory images of the app's vault between the calls of the baseline. */
let memoryImages = null;

/**
 * The in-memory baseline, first step: the app's own files copied into a memory storage (not timed),
 * kept for the opens that follow. Each open is a call of its own (`memoryOpen`), so that the limit of
 * a call into the page waits for one open, not for the copy and all of them together.
 */
export async function memoryPrepare() {
  const app = controller().vaultRef;
  const storage = app.storage;
  const start = performance.now();
  const paths = await app.notePaths();
  const bytes = await readFiles(storage, paths);
  const readAt = performance.now();
  const stats = await Promise.all(paths.map((path) => storage.stat(path)));
  const statAt = performance.now();
  let clock = Date.now();
  const now = () => clock;
  const memory = new MemoryVaultStorage({ now });
  paths.forEach((path, at) => {
    memory.writeSync(path, bytes[at]);
    memory.files.get(path).mtime = stats[at].mtime;
  });
  const staleBody = utf8Encode(`${new TextDecoder().decode(bytes[17])}\nправка`);
  memoryImages = {
    cold: memory.clone(),
    options: { now, snapshotInBackground: true },
    // One note changed a minute later than the snapshot the cold open's close wrote.
    staleOf: (image) => {
      clock += 60_000;
      image.writeSync(paths[17], staleBody);
      return image;
    },
  };
  return { notes: paths.length, readMs: readAt - start, statMs: statAt - readAt, copyMs: performance.now() - statAt };
}

/**
 * One open of the baseline, as the app opens a vault: "cold" (no snapshot; its close writes the one
 * the others read), "warm" (that snapshot), or "stale" (one note changed since). Answers its ms.
 */
export async function memoryOpen(kind) {
  const images = memoryImages;
  if (images === null) throw new Error('memoryPrepare has not run');
  if (kind === 'cold') return { ms: await timedOpen(images.cold, images.options) };
  if (kind === 'warm') return { ms: await timedOpen(images.cold.clone(), images.options) };
  if (kind === 'stale') return { ms: await timedOpen(images.staleOf(images.cold.clone()), images.options) };
  throw new Error(`no such open: ${kind}`);
}

/** Drops the baseline's images. */
export function memoryRelease() {
  memoryImages = null;
  return true;
}
