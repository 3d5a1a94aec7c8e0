// Import into the real app's vault through its import runs (conversion in the page, the files
// written over the bridge in batches, each file by the host's atomic write; the requests the import
// sends are counted per file): an Evernote file of 1,000 notes carrying 2,000 generated images
// (written to the disk and picked in the page through a file input, as the import screen's picker
// hands a file over), and a folder vault of 10,000 notes (built in the page). Measured against the
// floor of writing the same output files durably on the same disk in the same run (a temporary file
// written and flushed, renamed over the target, the folder flushed; and the host's own atomic write
// of each file, one request each, from the page), and the web process's peak memory growth against
// the input's size. The memory judged is the web process's own (its anonymous pages: the page's
// script heap, the bytes it holds and the engine's allocations); the pages of the libraries it maps
// are left out, since their proportional share moves by tens of megabytes whenever another process
// mapping the same libraries starts or ends. Both figures are printed, with the growth once the
// input is there, after the preview, at the peak and after the run. Prints figures and ratios;
// exits non-zero only when it could not measure (an import past its time limit is cancelled and
// named so). Run under Xvfb and a D-Bus session:
//
//   xvfb-run -a dbus-run-session -- node bench/host/import_real_app.mjs [BUILD_DIR]
//
// IMPORT_BENCH_SOURCES=evernote or =folder runs one of the two imports only; IMPORT_BENCH_COURSE=1
// prints the course of each run (with JSC_logGC=1 also the script heap's collections).
import { closeSync, fsyncSync, mkdirSync, openSync, readFileSync, readdirSync, renameSync, statSync, writeSync } from 'node:fs';
import { join, relative } from 'node:path';
import { anonKiB, processTree, pssKiB } from '../app/lib/procs.mjs';
import { App, reporting } from './lib/app-bench.mjs';

const { homeWithVault } = await import('../../tests/functional/lib/app.mjs');

/** Every file below `folder` but the service folder, as [relative path, bytes]. */
function filesBelow(folder) {
  const out = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) {
        if (name !== '.pernoka') walk(path);
      } else out.push([relative(folder, path), readFileSync(path)]);
    }
  };
  walk(folder);
  return out;
}

/** The same files written durably, one after another: the least the host's atomic write can cost. */
function floorWrites(folder, files) {
  const t0 = performance.now();
  const made = new Set();
  for (const [path, bytes] of files) {
    const target = join(folder, path);
    const dir = join(target, '..');
    if (!made.has(dir)) {
      mkdirSync(dir, { recursive: true });
      made.add(dir);
    }
    const temp = `${target}.tmp`;
    const fd = openSync(temp, 'w');
    writeSync(fd, bytes);
    fsyncSync(fd);
    closeSync(fd);
    renameSync(temp, target);
    const dirFd = openSync(dir, 'r');
    fsyncSync(dirFd);
    closeSync(dirFd);
  }
  return performance.now() - t0;
}

/** The web view's processes of this launch (their environment names the launch's folder). */
function webProcesses(marker) {
  return processTree(-1, marker).filter((p) => /^WebKitWebProces/.test(p.name));
}

/** The web processes' memory now: all of it, and their anonymous pages alone. */
function webMemoryKiB(marker) {
  let all = 0;
  let anon = 0;
  for (const p of webProcesses(marker)) {
    all += pssKiB(p.pid) ?? 0;
    anon += anonKiB(p.pid);
  }
  return { all, anon };
}

/**
 * The web processes' memory once the app has settled after opening the vault (two readings of their
 * anonymous pages half a second apart within 1 MiB, at most 30 s): a reading taken while the app
 * still starts up would count its start-up in the import's growth.
 */
async function settledMemoryKiB(marker) {
  let last = webMemoryKiB(marker);
  for (const end = Date.now() + 30_000; Date.now() < end; ) {
    await new Promise((done) => setTimeout(done, 500));
    const now = webMemoryKiB(marker);
    if (Math.abs(now.anon - last.anon) <= 1024) return now;
    last = now;
  }
  return last;
}

/** The file input the bench picks the export file with, as a user picks it in the import screen. */
const PICKED_INPUT_ID = 'import-bench-picked';

/**
 * The Evernote export of 1,000 notes, each with two images of 6 KiB of random bytes (the same seed
 * every run), written to `path` piece by piece.
 */
function writeExportFile(path) {
  let seed = 7;
  const random = () => ((seed = (Math.imul(seed, 1103515245) + 12345) >>> 0) / 4294967296);
  const fd = openSync(path, 'w');
  const image = Buffer.alloc(6 * 1024);
  const put = (text) => writeSync(fd, text);
  put('<?xml version="1.0" encoding="UTF-8"?>\n<en-export application="Evernote">\n');
  for (let note = 0; note < 1000; note++) {
    const paragraphs = Array.from({ length: 6 }, (_, i) => `<div>Абзац ${i} заметки ${note}: <b>важное</b> и <i>прочее</i></div>`).join('');
    put(
      `<note><title>Заметка ${note}</title><created>20240301T101500Z</created><tag>импорт</tag>` +
        `<content><![CDATA[<en-note>${paragraphs}<ul><li>пункт</li><li>ещё</li></ul></en-note>]]></content>`,
    );
    for (let k = 0; k < 2; k++) {
      for (let i = 0; i < image.length; i++) image[i] = (random() * 256) | 0;
      put(`<resource><data encoding="base64">${image.toString('base64')}</data><mime>image/png</mime>`);
      put(`<resource-attributes><file-name>scan-${note}-${k}.png</file-name></resource-attributes></resource>`);
    }
    put('</note>\n');
  }
  put('</en-export>\n');
  closeSync(fd);
}

/**
 * Picks the file in the page as the import screen's file input does (WebDriver sets the input's
 * files): the page gets a file it reads from the disk, as from the picker.
 */
async function pickExportFile(app, path) {
  writeExportFile(path);
  await app.run((id) => {
    document.getElementById(id)?.remove();
    const input = document.createElement('input');
    input.type = 'file';
    input.id = id;
    input.style.display = 'none';
    document.body.append(input);
  }, PICKED_INPUT_ID);
  const found = await app.driver.request('POST', app.session.path('/element'), { using: 'css selector', value: `#${PICKED_INPUT_ID}` });
  await app.driver.request('POST', app.session.path(`/element/${Object.values(found)[0]}/value`), { text: path });
}

/**
 * Converts the input in the page (the picked export file, or the folder's files built there) and
 * writes it through the import runs; answers the figures.
 */
function importInPage() {
  return async (source, into, PICKED_INPUT_ID) => {
    const controller = window.__pernokaDebug.controller;
    const runner = controller.importRunner();
    const encoder = new TextEncoder();
    const files = new Map();
    if (source === 'evernote') {
      // The export file as the import screen's file picker hands it over: the page holds the file, not its bytes.
      const picked = document.getElementById(PICKED_INPUT_ID)?.files?.[0];
      if (picked === undefined) throw new Error('no export file was picked');
      files.set(picked.name, picked);
    } else {
      for (let i = 0; i < 10000; i++) {
        const front = i % 5 === 0 ? `---\ntags: [t${i % 7}]\n---\n\n` : '';
        const body = `${front}# Заметка ${i}\n\n${'Текст заметки, в нём есть [[Заметка ' + ((i + 1) % 10000) + ']] и слова. '.repeat(4)}\n`;
        files.set(`Vault/Папка ${i % 100}/Заметка ${i}.md`, encoder.encode(body));
      }
    }
    // Every request to the host while the import runs, by command.
    const requests = {};
    const fetch = window.fetch;
    // The time some request is in flight: the rest of the run is the page's own work or its waiting.
    let inFlight = 0;
    let flightStart = 0;
    let flightMs = 0;
    window.fetch = (url, init) => {
      const text = String(url);
      if (!text.startsWith('ipc:')) return fetch.call(window, url, init);
      const command = decodeURIComponent(text.slice(text.lastIndexOf('/') + 1));
      requests[command] = (requests[command] ?? 0) + 1;
      if (inFlight++ === 0) flightStart = performance.now();
      const landed = () => {
        if (--inFlight === 0) flightMs += performance.now() - flightStart;
      };
      const answer = fetch.call(window, url, init);
      answer.then(landed, landed);
      return answer;
    };
    let inputBytes = 0;
    for (const file of files.values()) inputBytes += file instanceof Uint8Array ? file.length : file.size;
    // The moments the bench reads the memory at, on the clock the bench samples by.
    const clock = () => performance.timeOrigin + performance.now();
    window.__importMarks = { made: clock(), previewed: 0, ended: 0, progress: [], persisted: [], listed: [] };
    // The course of the run for IMPORT_BENCH_COURSE: files written by time, and the store's snapshot
    // writes; and each listing of every note of the store (a whole refresh of the app's lists).
    const store = controller.vaultRef;
    const persist = store.persist;
    store.persist = function (...args) {
      const began = clock();
      return persist.apply(this, args).finally(() => window.__importMarks.persisted.push([began, clock()]));
    };
    const notes = store.notes;
    store.notes = function (...args) {
      window.__importMarks.listed.push(clock());
      return notes.apply(this, args);
    };
    runner.subscribe(() => window.__importMarks.progress.push([clock(), runner.current()?.done ?? 0]));
    const t0 = performance.now();
    const bundle = await runner.preview(source, files);
    files.clear();
    const t1 = performance.now();
    window.__importMarks.previewed = clock();
    const id = runner.start(bundle, into);
    if (id === null) throw new Error('the import did not start');
    // The run takes minutes: the figures land in the page, and the bench asks for them now and then.
    window.__importBench = null;
    window.__importProgress = () => {
      const run = runner.current();
      return { done: run?.done ?? 0, total: run?.total ?? 0 };
    };
    window.__importCancel = () => runner.cancel();
    const stop = runner.subscribe(() => {
      const run = runner.current();
      if (run.result === null && run.failure === null) return;
      stop();
      window.__importMarks.ended = clock();
      window.fetch = fetch;
      window.__importBench = {
        requests,
        flightMs,
        inputBytes,
        convertMs: t1 - t0,
        writeMs: performance.now() - t1,
        failure: run.failure,
        imported: run.result?.imported ?? 0,
        attachments: run.result?.attachments ?? 0,
        skipped: run.result?.skipped ?? 0,
      };
    });
    return id;
  };
}

/** Each import's time limit: past it the run is cancelled and the bench says how far it came. */
const IMPORT_LIMIT_MS = 10 * 60_000;

/** Waits for the figures of the import running in the page, at most `IMPORT_LIMIT_MS`. */
async function importFigures(app, label) {
  const deadline = Date.now() + IMPORT_LIMIT_MS;
  for (;;) {
    const got = await app.run(() => window.__importBench ?? null);
    if (got !== null) {
      if (got.failure !== null) throw new Error(got.failure);
      return got;
    }
    if (Date.now() > deadline) {
      const { done, total } = await app.run(() => window.__importProgress());
      await app.run(() => window.__importCancel());
      throw new Error(`${label}: the import did not finish in ${IMPORT_LIMIT_MS / 1000} s (${done} of ${total} files written); cancelled`);
    }
    await new Promise((done) => setTimeout(done, 1000));
  }
}

/** The same files written by the host's own atomic write, one request each (folders made beforehand). */
function hostWritesInPage() {
  return async (from, into, paths) => {
    const storage = window.__pernokaDebug.controller.vaultRef.storage;
    const files = [];
    for (const path of paths) files.push([path, await storage.read(`${from}/${path}`)]);
    const folders = new Set(paths.map((path) => path.split('/').slice(0, -1).join('/')));
    await storage.mkdir(into);
    for (const folder of [...folders].sort()) if (folder !== '') await storage.mkdir(`${into}/${folder}`);
    const t0 = performance.now();
    for (const [path, body] of files) {
      const r = await fetch('ipc://localhost/vault_write_atomic', {
        method: 'POST',
        headers: { 'content-type': 'application/octet-stream', 'x-vault-path': encodeURIComponent(`${into}/${path}`) },
        body,
      });
      await r.text();
      if (!r.ok) throw new Error(`vault_write_atomic ${path}: status ${r.status}`);
    }
    return performance.now() - t0;
  };
}

/** How long the memory is still read after a run has ended. */
const AFTER_RUN_MS = 5000;

/**
 * The growth over `before` at the peak (of the anonymous pages, and of all pages, each its own
 * peak) and at the moments marked in the page, as texts.
 */
function memoryFigures(before, readings, marks, inputBytes) {
  const mib = (kib) => (kib / 1024).toFixed(1);
  const growth = (reading) => `${mib(reading.anon - before.anon)} | ${mib(reading.all - before.all)} MiB`;
  const at = (time) => {
    let last = readings[0];
    for (const reading of readings) if (reading.at <= time) last = reading;
    return growth(last);
  };
  const peakOf = (key) => {
    const top = readings.reduce((best, reading) => (reading[key] > best[key] ? reading : best), readings[0]);
    const kib = top[key] - before[key];
    const ratio = (kib * 1024) / inputBytes;
    return { top, ratio, mib: mib(kib), text: `${mib(kib)} MiB = ${ratio.toFixed(2)}× the input` };
  };
  const anon = peakOf('anon');
  const when = anon.top.at <= marks.previewed ? 'before the import started' : anon.top.at <= marks.ended ? `${((anon.top.at - marks.previewed) / 1000).toFixed(1)} s into the import` : `${((anon.top.at - marks.ended) / 1000).toFixed(1)} s after its end`;
  return {
    peak: { anon, all: peakOf('all'), when },
    made: at(marks.made),
    previewed: at(marks.previewed),
    after: growth(readings[readings.length - 1]),
  };
}

/**
 * The growth every half second (every reading from the last snapshot write to a second after the
 * run) with the files written by then, the snapshot writes and the listings of every note, as lines;
 * with JSC_logGC=1 in the environment also each collection of the script heap, with its heap size
 * before and after.
 */
function courseOf(before, readings, marks, output) {
  const lines = [];
  const mib = (kib) => (kib / 1024).toFixed(1);
  let next = 0;
  let printed = -Infinity;
  let seen = readings[0].output;
  for (const reading of readings) {
    const logged = output.slice(seen, reading.output);
    seen = reading.output;
    const at = `${((reading.at - marks.made) / 1000).toFixed(1)} s`;
    for (const gc of logged.matchAll(/START \w+ (\d+)kb => (\w+)Collection[^\n]*?(?:=> (\d+)kb, p=)?/g)) {
      const after = gc[3] ?? /=> (\d+)kb, p=/.exec(output.slice(seen - logged.length + gc.index))?.[1];
      lines.push(`  ${at}: ${gc[2]} collection, script heap ${mib(gc[1])} → ${after === undefined ? '?' : mib(after)} MiB`);
    }
    // From the snapshot write at the end of the run to a second after it, every reading: the peak often lies there.
    const closing = marks.persisted.length > 0 && marks.persisted[marks.persisted.length - 1][0] <= reading.at && reading.at <= marks.ended + 1000;
    if (reading.at < next && !closing) continue;
    next = reading.at + 500;
    const done = marks.progress.filter(([time]) => time <= reading.at).pop()?.[1] ?? 0;
    const persisting = marks.persisted.some(([from, to]) => from <= reading.at && reading.at <= to) ? ' snapshot' : '';
    const listings = marks.listed.filter((time) => printed < time && time <= reading.at).length;
    printed = reading.at;
    const listed = listings > 0 ? `, notes listed ${listings}×` : '';
    const phase = reading.at <= marks.previewed ? 'preview' : reading.at <= marks.ended ? `${done} written` : 'after';
    lines.push(`  ${at}: ${mib(reading.anon - before.anon)} MiB, ${phase}${persisting}${listed}`);
  }
  const since = (time) => `${((time - marks.made) / 1000).toFixed(2)} s`;
  for (const [from, to] of marks.persisted) lines.push(`  snapshot written from ${since(from)} to ${since(to)}`);
  lines.push(`  the run ended at ${since(marks.ended)}`);
  return lines.join('\n');
}

const goals = [];
/** IMPORT_BENCH_SOURCES=evernote (or folder, or both joined by a comma) measures those imports only. */
const only = process.env.IMPORT_BENCH_SOURCES ? process.env.IMPORT_BENCH_SOURCES.split(',') : null;

await reporting(async () => {
  const { home, vault } = homeWithVault({});
  const app = await App.launch({ home });
  try {
    await app.waitForVault(60_000);
    // One import runs for minutes inside a single script call.
    await app.session.setTimeouts(900_000);
    for (const [source, label] of [
      ['evernote', 'ENEX, 1,000 notes with 2,000 images'],
      ['folder', 'folder vault, 10,000 notes'],
    ].filter(([source]) => only === null || only.includes(source))) {
      const target = `bench-${source}`;
      // An import runs from the import screen, not over the note list (which would redraw for every note written).
      await app.run(() => window.__pernokaDebug.controller.navigate({ name: 'import' }));
      const before = await settledMemoryKiB(home.dir);
      // Every reading, with its time, until a few seconds after the run: the peak may come with the
      // last writes, the index's snapshot or the refresh of the lists once the run has ended.
      const readings = [];
      // How much of the app's output had come by each reading: the collector's log lines are placed by it.
      const read = () => readings.push({ at: Date.now(), output: app.output.length, ...webMemoryKiB(home.dir) });
      const sampler = setInterval(read, 100);
      let figures;
      let marks;
      try {
        if (source === 'evernote') await pickExportFile(app, join(home.dir, 'export.enex'));
        const started = await app.runAsync(importInPage(), source, target, PICKED_INPUT_ID);
        if (started.error) throw new Error(started.error);
        figures = await importFigures(app, label);
        marks = await app.run(() => window.__importMarks);
        await new Promise((done) => setTimeout(done, AFTER_RUN_MS));
      } finally {
        clearInterval(sampler);
      }
      read();
      const memory = memoryFigures(before, readings, marks, figures.inputBytes);
      if (process.env.IMPORT_BENCH_COURSE) console.log(courseOf(before, readings, marks, app.output));
      const written = filesBelow(join(vault, target));
      const floorMs = floorWrites(join(home.dir, `floor-${source}`), written);
      // In parts, so that no single script call of the driver runs for minutes.
      const paths = written.map(([path]) => path.split('\\').join('/'));
      let hostMs = 0;
      for (let at = 0; at < paths.length; at += 1000) {
        const host = await app.runAsync(hostWritesInPage(), target, `host-${source}`, paths.slice(at, at + 1000));
        if (host.error) throw new Error(host.error);
        hostMs += host.value;
      }
      const totalMs = figures.convertMs + figures.writeMs;
      const sent = Object.values(figures.requests).reduce((sum, n) => sum + n, 0);
      const byCommand = Object.entries(figures.requests)
        .sort((a, b) => b[1] - a[1])
        .map(([command, n]) => `${command} ${n}`)
        .join(', ');
      console.log(`${label}: ${sent} host requests for ${written.length} files = ${(sent / written.length).toFixed(3)} per file (the host's own write: 1) — ${byCommand}`);
      const ratio = totalMs / hostMs;
      const growth = memory.peak.anon.ratio;
      console.log(
        `${label}: ${figures.imported} notes and ${figures.attachments} attachments (${written.length} files, ` +
          `${(figures.inputBytes / 1e6).toFixed(1)} MB in), skipped ${figures.skipped}; ` +
          `convert ${Math.round(figures.convertMs)} ms + write ${Math.round(figures.writeMs)} ms = ${Math.round(totalMs)} ms ` +
          `(a host request in flight ${Math.round(figures.flightMs)} ms of it); ` +
          `the host's atomic write of the same files ${Math.round(hostMs)} ms → ${ratio.toFixed(2)}× ` +
          `(the disk's floor, written and flushed from here: ${Math.round(floorMs)} ms → ${(totalMs / floorMs).toFixed(2)}×); ` +
          `web process peak growth ${memory.peak.anon.text} (all its memory, the libraries' shared pages included: ${memory.peak.all.text})`,
      );
      console.log(
        `${label}: web process memory growth (its own pages | all): input made ${memory.made}; previewed ${memory.previewed}; ` +
          `peak ${memory.peak.anon.mib} MiB ${memory.peak.when}; ${AFTER_RUN_MS / 1000} s after the run ${memory.after}; ` +
          `all the store's notes listed ${marks.listed.filter((time) => time <= marks.ended).length}× during the run, ` +
          `${marks.listed.filter((time) => time > marks.ended).length}× after it`,
      );
      goals.push(`${source} ${ratio.toFixed(2)}× the host's write (≤ 1.5) ${ratio <= 1.5 ? 'met' : 'missed'}, memory ${growth.toFixed(2)}× input (≤ 3) ${growth <= 3 ? 'met' : 'missed'}`);
    }
    console.log(`goals: ${goals.join('; ')}`);
  } finally {
    await app.close();
  }
});
