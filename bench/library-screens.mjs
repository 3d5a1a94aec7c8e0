// The library screens in headless Chromium against the fake host holding the 10,000-note corpus of
// bench/corpus.ts: the first render of "All notes", a scroll through the whole list (the work of each
// frame: script, style and layout), opening a folder of 2,000 notes, the sidebar with 2,000 folders and 1,000
// tags expanded, and a search keystroke until the hits are on screen (less the 120 ms typing delay), on
// the search screen and from the list's search field, for words with 200 hits and for words with few.
// The baseline of the same run is a plain, already built block of rows scrolled the same way: the
// floor of this browser. Beside it, the list's own rows windowed by hand (copies of their markup, no
// React) scrolled the same way: what building such rows as they scroll in costs the browser. Prints the figures, the ratios and a goals line (scroll work per frame at most
// 0.6× the plain block's, a folder of 2,000 notes painted within 200 ms, 200 hits painted within 40 ms
// after the delay at p95). Every step has a time limit and ends the bench with a message naming it.
// Usage: node bench/library-screens.mjs
import { rm } from 'node:fs/promises';
import { bundleScript } from '../tests/lib/bundle.mjs';
import { buildAll, openPage, serve } from '../tests/e2e/page/harness.mjs';
import { cleanUp, deadline, step } from './app/lib/steps.mjs';

const ROOT = '/home/user/Корпус';
const BIG_FOLDER = 'Большая папка';
const BIG_COUNT = 2000;
const SEARCH_DELAY_MS = 120;
/** One frame at 60 Hz; an interval past 1.5 frames is a frame whose work overran. */
const FRAME_MS = 1000 / 60;
/** Hits the search screen shows at most, and words searched for each case (enough for a p95 that is not the slowest). */
const HIT_LIMIT = 200;
const SEARCH_WORDS = 30;
/** Limits in seconds: opening the vault, one measuring step, the whole run. */
const OPEN_LIMIT_S = 300;
const STEP_LIMIT_S = 180;
const RUN_LIMIT_S = 1500;

const bufferShim = 'globalThis.Buffer ??= { byteLength: (text) => new TextEncoder().encode(text).length };';

/** In the page, before its scripts: the corpus on the fake disk, the first 2,000 notes in one folder. */
function seedCorpus({ root, big, bigCount }) {
  const host = globalThis.__fakeHost;
  const { notes } = globalThis.pernoka_corpus.generateVault({ notes: 10_000 });
  notes.forEach((note, i) => {
    const name = note.path.slice(note.path.lastIndexOf('/') + 1);
    host.fs.addFile(`${root}/${i < bigCount ? `${big}/${name}` : note.path}`, note.text);
  });
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
  localStorage.setItem('pernoka.appearance', JSON.stringify({ theme: 'paper' }));
}

/** In the page: helpers that time a change until it is rendered and laid out. */
function installProbe() {
  const nextTask = () =>
    new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(null);
    });
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
  const c = () => globalThis.__pernokaDebug.controller;
  /** Runs `change`, then waits until `done()` holds, reading layout each time; answers the ms taken. */
  globalThis.__timeUntil = async (change, done) => {
    const start = performance.now();
    change();
    for (;;) {
      await nextTask();
      document.body.getBoundingClientRect();
      if (done()) return performance.now() - start;
      await frame();
    }
  };
  /**
   * Scrolls `scroller` from top to bottom one step per frame and answers the time between frames: a
   * frame whose work (scroll handling, render, layout, paint) fits its 16.7 ms comes 16.7 ms after the
   * one before; a longer one pushes the next frame out.
   */
  globalThis.__scrollFrames = async (scroller, step) => {
    scroller.scrollTop = 0;
    await frame();
    await frame();
    return new Promise((resolve) => {
      const samples = [];
      let last = null;
      const tick = (time) => {
        if (last !== null) samples.push(time - last);
        last = time;
        if (scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1) {
          resolve(samples);
          return;
        }
        scroller.scrollTop += step;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
  };
  globalThis.__plainBlock = () => {
    const host = document.createElement('div');
    host.style.cssText = 'position:fixed;inset:0;overflow:auto;background:#fff;z-index:9999';
    const rows = Array.from({ length: 10_000 }, (_, i) => `<div style="height:74px;border-bottom:1px solid #ddd">строка ${i}</div>`);
    host.innerHTML = rows.join('');
    document.body.append(host);
    return host;
  };
  /**
   * The rows the list drew, windowed by hand in the list's own scroller (20 rows before the view, 40
   * beyond, spacers around them; copies of the list's row markup, no React): what the browser itself
   * needs to build rows like these as they scroll in. Answers the function that puts the list back.
   */
  globalThis.__handWindow = (scroller) => {
    const list = scroller.querySelector('.pa-notes');
    const items = [...list.querySelectorAll(':scope > [role=listitem]')];
    const markup = items.map((item) => item.outerHTML);
    const height = items[0].getBoundingClientRect().height;
    const count = 10_000;
    const mine = document.createElement('div');
    mine.className = 'pa-notes';
    const before = document.createElement('div');
    const after = document.createElement('div');
    mine.append(before, after);
    list.style.display = 'none';
    scroller.append(mine);
    const template = document.createElement('template');
    const drawn = new Map();
    const draw = () => {
      const start = Math.max(0, Math.floor(scroller.scrollTop / height) - 20);
      const end = Math.min(count, start + Math.ceil(scroller.clientHeight / height) + 40);
      for (const [at, row] of drawn) {
        if (at < start || at >= end) {
          row.remove();
          drawn.delete(at);
        }
      }
      let previous = before;
      for (let at = start; at < end; at++) {
        let row = drawn.get(at);
        if (row === undefined) {
          template.innerHTML = markup[at % markup.length];
          row = template.content.firstChild;
          drawn.set(at, row);
          previous.after(row);
        }
        previous = row;
      }
      before.style.blockSize = `${start * height}px`;
      after.style.blockSize = `${(count - end) * height}px`;
    };
    draw();
    let pending = null;
    const onScroll = () => {
      pending ??= requestAnimationFrame(() => {
        pending = null;
        draw();
      });
    };
    scroller.addEventListener('scroll', onScroll, { passive: true });
    return () => {
      scroller.removeEventListener('scroll', onScroll);
      mine.remove();
      list.style.display = '';
    };
  };
  globalThis.__c = c;
}

const percentile = (samples, q) => {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};
const median = (samples) => percentile(samples, 0.5);
const ms = (value) => `${value.toFixed(2).padStart(8)} ms`;

const disarm = deadline('library screens bench', RUN_LIMIT_S);
const env = await step('building the page', STEP_LIMIT_S, () => buildAll());
const server = await serve(env);
const corpus = await bundleScript('bench/corpus.ts', 'pernoka_corpus');
let measured = true;
const goals = [];
try {
  const { page, close, errors } = await openPage({ ...env, baseUrl: server.baseUrl });
  try {
    // The corpus generator first, then the seed that uses it.
    const seedArg = JSON.stringify({ root: ROOT, big: BIG_FOLDER, bigCount: BIG_COUNT });
    await page.addInitScript({ content: `${bufferShim}\n${corpus}\nglobalThis.pernoka_corpus = pernoka_corpus;\n(${seedCorpus})(${seedArg});` });
    await page.setViewportSize({ width: 1400, height: 900 });
    await page.emulateMedia({ reducedMotion: 'reduce' });
    const openedAt = Date.now();
    // Seeding the 10,000 notes runs before the page's load event.
    await step('loading the page with the corpus', OPEN_LIMIT_S, () => page.goto(`${server.baseUrl}/`, { timeout: OPEN_LIMIT_S * 1000 }));
    await page.waitForFunction(
      (count) => {
        const debug = globalThis.__pernokaDebug;
        return debug && !debug.controller.getState().booting && debug.controller.getState().notes.length >= count;
      },
      // A few names of the big folder meet in it; the notes of the corpus are otherwise all there.
      9_900,
      { timeout: OPEN_LIMIT_S * 1000, polling: 500 },
    ).catch(async (error) => {
      const seen = await page.evaluate(() => {
        const state = globalThis.__pernokaDebug?.controller.getState();
        return { booting: state?.booting, notes: state?.notes.length, route: state?.route.name, vaultError: state?.vaultError };
      });
      throw new Error(`the vault did not open: ${JSON.stringify(seen)} ${errors.slice(0, 3).join('; ')}`, { cause: error });
    });
    console.log(`vault of ${await page.evaluate(() => globalThis.__pernokaDebug.controller.getState().notes.length)} notes open after ${((Date.now() - openedAt) / 1000).toFixed(1)} s`);
    // The screens of a settled vault: the search postings are built and the snapshot the open owes is
    // written (the fake host writes it on the page's own thread, which a real host does not).
    const settledAt = Date.now();
    await step('the vault settling after its open', OPEN_LIMIT_S, () =>
      page.waitForFunction(
        () => {
          const store = globalThis.__pernokaDebug.controller.vaultRef;
          return !store.index.postingsPending && !store.dirty && store.persisting === null && store.persistTimer === null;
        },
        null,
        { timeout: OPEN_LIMIT_S * 1000, polling: 500 },
      ),
    );
    console.log(`settled (postings built, snapshot written) ${((Date.now() - settledAt) / 1000).toFixed(1)} s later`);
    await page.evaluate(installProbe);

    // First render of "All notes": from another screen of the list pane back to the list.
    const firsts = [];
    await step('first render of "All notes"', STEP_LIMIT_S, async () => {
      for (let i = 0; i < 5; i++) {
        await page.evaluate(() => globalThis.__c().navigate({ name: 'trash' }));
        await page.waitForTimeout(100);
        firsts.push(
          await page.evaluate(() =>
            globalThis.__timeUntil(
              () => {
                globalThis.__c().setScope('all');
                globalThis.__c().navigate({ name: 'list' });
              },
              () => document.querySelectorAll('.pa-pane--list .pa-row').length > 0,
            ),
          ),
        );
      }
    });
    const rendered = await page.evaluate(() => document.querySelectorAll('.pa-pane--list .pa-row').length);
    console.log(`first render of "All notes" (10,000 notes, ${rendered} rows rendered)  median ${ms(median(firsts))}`);

    // Scroll through the whole list, 900 px per frame; the main thread's own work counted by the
    // browser (script, style, layout), so a loaded machine's idle waits do not count.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    // Beside it the whole time of the main thread's tasks (painting included), for both.
    let tasks = 0;
    /** The three parts of the work so far, in ms. */
    let parts = [0, 0, 0];
    const work = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      const value = (name) => metrics.find((metric) => metric.name === name)?.value ?? 0;
      tasks = value('TaskDuration') * 1000;
      parts = ['ScriptDuration', 'RecalcStyleDuration', 'LayoutDuration'].map((name) => value(name) * 1000);
      return parts[0] + parts[1] + parts[2];
    };
    const partsSince = (from, frameCount) => parts.map((part, i) => ((part - from[i]) / Math.max(1, frameCount)).toFixed(2)).join(' / ');
    let before = await work();
    let tasksBefore = tasks;
    let partsBefore = parts;
    const frames = await step('scrolling the notes list', STEP_LIMIT_S, () =>
      page.evaluate(async () => {
        const samples = await globalThis.__scrollFrames(document.querySelector('.pa-pane--list .pa-scroll'), 900);
        // The window of the last step is drawn after it: counted with the list, not with the block.
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        return samples;
      }),
    );
    const listWork = (await work()) - before;
    const listTasks = tasks - tasksBefore;
    const listParts = partsSince(partsBefore, frames.length);
    // The list behind the block must draw nothing while the block scrolls: what it drew would count
    // as the block's work. Its changes are counted and printed.
    await page.evaluate(() => {
      globalThis.__block = globalThis.__plainBlock();
      globalThis.__listChanges = 0;
      globalThis.__listWatch = new MutationObserver((records) => void (globalThis.__listChanges += records.length));
      globalThis.__listWatch.observe(document.querySelector('.pa-pane--list .pa-scroll'), { childList: true, subtree: true, attributes: true });
    });
    before = await work();
    tasksBefore = tasks;
    partsBefore = parts;
    const floor = await step('scrolling the plain block', STEP_LIMIT_S, () => page.evaluate(() => globalThis.__scrollFrames(globalThis.__block, 900)));
    const floorWork = (await work()) - before;
    const floorTasks = tasks - tasksBefore;
    const floorParts = partsSince(partsBefore, floor.length);
    const listChanges = await page.evaluate(() => {
      globalThis.__listWatch.disconnect();
      globalThis.__block.remove();
      return globalThis.__listChanges;
    });
    // The same rows windowed by hand, for where the list's work goes.
    before = await work();
    partsBefore = parts;
    const hand = await step('scrolling the rows windowed by hand', STEP_LIMIT_S, () =>
      page.evaluate(async () => {
        const scroller = document.querySelector('.pa-pane--list .pa-scroll');
        const stop = globalThis.__handWindow(scroller);
        try {
          return await globalThis.__scrollFrames(scroller, 900);
        } finally {
          stop();
        }
      }),
    );
    const handWork = (await work()) - before;
    const handParts = partsSince(partsBefore, hand.length);
    const perFrame = listWork / Math.max(1, frames.length);
    const floorPerFrame = floorWork / Math.max(1, floor.length);
    if (frames.length < 100) measured = false;
    const worst = Math.max(...frames);
    console.log(
      `scroll work per frame (script, style, layout)  list ${ms(perFrame)}  plain block ${ms(floorPerFrame)}  ratio ${(perFrame / floorPerFrame).toFixed(2)}x`,
    );
    console.log(`  of which script / style / layout per frame  list ${listParts} ms  plain block ${floorParts} ms`);
    const handPerFrame = handWork / Math.max(1, hand.length);
    console.log(
      `  the same rows windowed by hand (copies of the list's rows, no React)  ${ms(handPerFrame)} a frame (${handParts} ms)  list ${(perFrame / handPerFrame).toFixed(2)}x of it`,
    );
    const listTasksPerFrame = listTasks / Math.max(1, frames.length);
    const floorTasksPerFrame = floorTasks / Math.max(1, floor.length);
    console.log(
      `  whole main-thread task time per frame (paint included)  list ${ms(listTasksPerFrame)}  plain block ${ms(floorTasksPerFrame)}  ratio ${(listTasksPerFrame / floorTasksPerFrame).toFixed(2)}x`,
    );
    const dropped = (samples) => samples.filter((interval) => interval > FRAME_MS * 1.5).length;
    console.log(
      `scroll of the whole list (${frames.length} frames)  p50 ${ms(median(frames))}  p95 ${ms(percentile(frames, 0.95))}  max ${ms(worst)}  frames dropped ${dropped(frames)}`,
    );
    console.log(
      `  plain block of rows (${floor.length} frames)      p50 ${ms(median(floor))}  p95 ${ms(percentile(floor, 0.95))}  max ${ms(Math.max(...floor))}  frames dropped ${dropped(floor)}  ratio p95 ${(percentile(frames, 0.95) / percentile(floor, 0.95)).toFixed(2)}x`,
    );
    console.log(`  changes of the list behind the plain block while it scrolled: ${listChanges}${listChanges > 0 ? ' (the block\'s figure holds work of the list)' : ''}`);
    const scrollRatio = perFrame / floorPerFrame;
    goals.push(
      `scroll work ${scrollRatio.toFixed(2)}× the plain block ${scrollRatio <= 0.6 ? 'met' : 'missed'} (≤ 0.6×; ${perFrame.toFixed(1)} ms a frame; ${dropped(frames)} of ${frames.length} frames late, plain block ${dropped(floor)})`,
    );

    // Opening the folder of 2,000 notes.
    const opens = [];
    await step(`opening the folder of ${BIG_COUNT} notes`, STEP_LIMIT_S, async () => {
      for (let i = 0; i < 5; i++) {
        await page.evaluate(() => globalThis.__c().setScope('all'));
        await page.waitForTimeout(100);
        opens.push(
          await page.evaluate(
            (folder) =>
              globalThis.__timeUntil(
                () => globalThis.__c().openFolder(folder),
                () => document.querySelector('.pa-pane--list .pa-header__title')?.textContent === folder && document.querySelector('.pa-pane--list .pa-row') !== null,
              ),
            BIG_FOLDER,
          ),
        );
      }
    });
    console.log(`opening a folder of ${BIG_COUNT} notes  median ${ms(median(opens))}  max ${ms(Math.max(...opens))}`);
    goals.push(`folder of ${BIG_COUNT} notes ${median(opens) <= 200 ? 'met' : 'missed'} (${median(opens).toFixed(0)} ms, ≤ 200)`);

    // The sidebar with 2,000 folders and 1,000 tags, every folder expanded.
    const sidebar = await step('the sidebar with 2,000 folders', STEP_LIMIT_S, () => page.evaluate(() => {
      const c = globalThis.__c();
      const folders = Array.from({ length: 200 }, (_, i) => ({
        path: `Раздел ${i}`,
        name: `Раздел ${i}`,
        count: 3,
        children: Array.from({ length: 9 }, (_, j) => ({ path: `Раздел ${i}/Папка ${j}`, name: `Папка ${j}`, count: 2, children: [] })),
      }));
      const tags = Array.from({ length: 1000 }, (_, i) => ({ tag: i % 4 === 0 ? `тема${i}` : `тема${i - (i % 4)}/вложенный${i}`, count: 1 + (i % 7) }));
      const expanded = folders.map((folder) => folder.path);
      return globalThis.__timeUntil(
        () => c.patch({ folders, tags, expandedFolders: expanded }),
        () => document.querySelectorAll('.pa-library [role=treeitem]').length >= 2000,
      );
    }));
    const items = await page.evaluate(() => document.querySelectorAll('.pa-library [role=treeitem]').length);
    console.log(`sidebar with 2,000 folders and 1,000 tags expanded (${items} items)  ${ms(sidebar)}`);

    // A search keystroke until the hits are on screen: words with 200 hits (as many as the screen
    // shows) and words with few, on the search screen and from the list's search field.
    const words = await page.evaluate(
      ({ limit, wanted }) => {
        const c = globalThis.__c();
        const seen = new Set();
        const many = [];
        const few = [];
        for (const note of c.getState().notes) {
          for (const word of note.snippet.split(/\s+/u)) {
            if (!/^[а-яё]{5,}$/u.test(word) || seen.has(word)) continue;
            seen.add(word);
            const hits = c.vaultRef.index.search({ text: word, filters: {} }, limit).length;
            if (hits === limit && many.length < wanted) many.push(word);
            else if (hits >= 3 && hits <= 30 && few.length < wanted) few.push(word);
          }
          if (many.length >= wanted && few.length >= wanted) break;
        }
        return { many, few };
      },
      { limit: HIT_LIMIT, wanted: SEARCH_WORDS },
    );
    /** Times `words` typed (through `type`, in the page) until the hits are on screen; answers ms after the delay. */
    const timeSearches = async (list, fromList) => {
      const out = [];
      for (const word of list) {
        await page.evaluate((fromList) => {
          globalThis.__c().setQuery('');
          globalThis.__c().navigate({ name: fromList ? 'list' : 'search' });
        }, fromList);
        // The hits of the word before are gone (their search is cleared 120 ms later), so that they
        // are never taken for the next word's.
        await page.waitForFunction(
          () => globalThis.__c().getState().results.length === 0 && document.querySelector('.pa-search__head ~ .pa-scroll .pa-row') === null,
          null,
          { timeout: STEP_LIMIT_S * 1000, polling: 50 },
        );
        await page.waitForTimeout(250);
        const took = await page.evaluate(
          ({ word, fromList }) =>
            globalThis.__timeUntil(
              () => {
                // What the list's search field does with the text typed into it.
                globalThis.__c().setQuery(word);
                if (fromList) globalThis.__c().navigate({ name: 'search' });
              },
              () => {
                const hit = document.querySelector('.pa-search__head ~ .pa-scroll .pa-row .pa-row__title');
                return hit !== null && globalThis.__c().getState().results.length > 0;
              },
            ),
          { word, fromList },
        );
        out.push(Math.max(0, took - SEARCH_DELAY_MS));
      }
      return out;
    };
    const searchFigures = {};
    for (const [name, list] of [
      [`${HIT_LIMIT} hits`, words.many],
      ['few hits', words.few],
    ]) {
      if (list.length === 0) {
        console.log(`search with ${name}: no word of the corpus gives them`);
        measured = false;
        continue;
      }
      for (const [where, fromList] of [
        ['search screen', false],
        ["list's search field", true],
      ]) {
        const samples = await step(`searching (${name}, ${where})`, STEP_LIMIT_S, () => timeSearches(list, fromList));
        // The rows around the view follow the first frame's: counted once they are drawn.
        await page.waitForTimeout(200);
        const rows = await page.evaluate(() => document.querySelectorAll('.pa-search__head ~ .pa-scroll .pa-row').length);
        searchFigures[`${name}, ${where}`] = samples;
        console.log(
          `search keystroke to hits on screen, ${name}, ${where} (${samples.length} words, ${rows} rows drawn)  median ${ms(median(samples))}  p95 ${ms(percentile(samples, 0.95))}  after the ${SEARCH_DELAY_MS} ms delay`,
        );
      }
    }
    // The index's part: its search alone, and with the fragments of every hit (a row builds its own
    // when it is drawn, so a search screen reads those of the rows in view only).
    const inIndex = await page.evaluate(
      ({ words, limit }) => {
        const store = globalThis.__c().vaultRef;
        const alone = [];
        const withFragments = [];
        for (const word of words) {
          let start = performance.now();
          store.index.search({ text: word, filters: {} }, limit);
          alone.push(performance.now() - start);
          start = performance.now();
          store.index.search({ text: word, filters: {} }, limit).forEach((hit) => hit.fragments);
          withFragments.push(performance.now() - start);
        }
        return { alone, withFragments };
      },
      { words: words.many, limit: HIT_LIMIT },
    );
    console.log(`  of which the index's search with ${HIT_LIMIT} hits  median ${ms(median(inIndex.alone))}  max ${ms(Math.max(...inIndex.alone))}`);
    console.log(`  the same with every hit's fragments  median ${ms(median(inIndex.withFragments))}  max ${ms(Math.max(...inIndex.withFragments))}`);
    for (const where of ['search screen', "list's search field"]) {
      const samples = searchFigures[`${HIT_LIMIT} hits, ${where}`];
      if (!samples) continue;
      const p95 = percentile(samples, 0.95);
      goals.push(`${HIT_LIMIT} hits painted, ${where}, ${p95 <= 40 ? 'met' : 'missed'} (p95 ${p95.toFixed(1)} ms, ≤ 40)`);
    }
  } finally {
    await cleanUp('library screens bench', 60, close);
  }
  console.log(`goals: ${goals.join(', ')}`);
} catch (error) {
  measured = false;
  console.error(`library screens bench: could not measure: ${error.stack ?? error}`);
} finally {
  await cleanUp('library screens bench', 60, async () => {
    await server.stop();
    await rm(env.work, { recursive: true, force: true });
  });
  disarm();
}
process.exit(measured ? 0 : 1);
