// The search screen's hits drawn only around the view, in Chromium against the fake host: 200 hits of
// one word in a vault of 260 notes, each hit holding one to three highlighted fragments. The keyboard
// walks the hits with Down through rows not drawn when it started, the focused hit stays focused while
// the wheel scrolls it far out of view, Enter opens it; rows drawn on the way show their marks.
// Screenshots in test-results/search-hits, to be looked at.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { check, openSeededVault, repo, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const outDir = join(repo, 'test-results/search-hits');
const NOTES = 260;

function seedVault({ root, notes }) {
  const host = globalThis.__fakeHost;
  const filler = 'тихая строка о погоде и дороге домой, ничего особенного в ней нет. ';
  for (let i = 0; i < notes; i++) {
    const n = String(i).padStart(3, '0');
    // One, two or three fragments: the word again far enough from the last time.
    const far = filler.repeat(4);
    const parts = [`Запись ${n}: маяк на берегу`, far, 'второй маяк в тумане', far, 'третий маяк погас'].slice(0, 1 + 2 * (i % 3));
    host.fs.addFile(`${root}/Маяки/Маяк ${n}.md`, `# Маяк ${n}\n\n${parts.join(' ')}\n`);
  }
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
  localStorage.setItem('pernoka.appearance', JSON.stringify({ theme: 'paper' }));
}

const ctl = (page, body, arg) => page.evaluate(body, arg);

/** Index of the hit row holding the focus, or null. */
const focusedRow = (page) =>
  ctl(page, () => {
    const row = document.activeElement?.closest('[data-row]');
    return row ? Number(row.dataset.row) : null;
  });

/** The drawn hit rows: their indices, and whether each shows a highlighted word. */
const drawnRows = (page) =>
  ctl(page, () =>
    [...document.querySelectorAll('.pa-search__head ~ .pa-scroll [data-row]')].map((row) => ({
      index: Number(row.dataset.row),
      marked: [...row.querySelectorAll('.pa-hit__mark')].some((mark) => mark.textContent.toLowerCase() === 'маяк'),
    })),
  );

export const tests = [
  {
    name: 'search hits: drawn around the view, keeping focus and highlights while the keyboard and the wheel move',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed: seedVault, seedArg: { root: ROOT, notes: NOTES } }, async ({ page, errors }) => {
        await openSeededVault(page, env, { notes: NOTES, width: 1000, height: 800, timeout: 20000 });
        await ctl(page, () => globalThis.__pernokaDebug.controller.navigate({ name: 'search' }));
        const box = page.locator('.pa-search__head input');
        await box.waitFor();
        // What the first frame of the hits holds: the rows in view alone, those below it drawn later.
        await ctl(page, () => {
          const scroller = document.querySelector('.pa-search__head ~ .pa-scroll');
          const observer = new MutationObserver(() => {
            const rows = [...scroller.querySelectorAll('[data-row]')];
            if (rows.length === 0) return;
            observer.disconnect();
            const bottom = scroller.getBoundingClientRect().bottom;
            globalThis.__firstFrame = { rows: rows.length, below: rows.filter((row) => row.getBoundingClientRect().top >= bottom).length };
          });
          observer.observe(scroller, { childList: true, subtree: true });
        });
        await box.click();
        await page.keyboard.type('маяк');
        await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().results.length === 200, null, { timeout: 5000 });
        await page.waitForSelector('.pa-search__head ~ .pa-scroll [data-row] .pa-hit__mark');
        await page.waitForFunction(
          (first) => document.querySelectorAll('.pa-search__head ~ .pa-scroll [data-row]').length > first,
          (await ctl(page, () => globalThis.__firstFrame)).rows,
          { timeout: 5000 },
        );
        const first = await ctl(page, () => globalThis.__firstFrame);
        check(first.below === 0, `the first frame of the hits draws the rows in view only (${first.rows} drawn, ${first.below} below the view)`);

        let rows = await drawnRows(page);
        check(rows.length > 0 && rows.length < 40, `the first view draws a window of the 200 hits, not all (${rows.length} drawn)`);
        check(rows[0].index === 0 && rows.every((row) => row.marked), 'the hits in view begin at the first and show the word highlighted');
        const height = await ctl(page, () => document.querySelector('.pa-search__head ~ .pa-scroll').scrollHeight);
        check(height > 200 * 60, `the spacers stand in for the hits not drawn (scroll height ${height} px)`);
        await writeFile(join(outDir, 'search-hits-top.png'), await page.screenshot());

        // Tab from the box into the hits, then Down through them.
        for (let i = 0; i < 30 && (await focusedRow(page)) === null; i++) await page.keyboard.press('Tab');
        check((await focusedRow(page)) === 0, 'Tab reaches the first hit');
        for (let i = 0; i < 150; i++) await page.keyboard.press('ArrowDown');
        await page.waitForFunction(() => document.activeElement?.closest('[data-row]')?.dataset.row === '150', null, { timeout: 5000 }).catch(() => undefined);
        check((await focusedRow(page)) === 150, `Down moves the focus to the 151st hit (${await focusedRow(page)})`);
        const inView = await ctl(page, () => {
          const row = document.activeElement.getBoundingClientRect();
          const view = document.querySelector('.pa-search__head ~ .pa-scroll').getBoundingClientRect();
          return row.top >= view.top - 1 && row.bottom <= view.bottom + 1;
        });
        check(inView, 'the focused hit is scrolled into view');
        rows = await drawnRows(page);
        check(rows.length < 40 && rows.every((row) => row.marked), `around the 151st hit a window is drawn, highlighted (${rows.length} rows)`);
        check(!rows.some((row) => row.index < 100), 'the first hits are no longer drawn');
        await page.waitForTimeout(200);
        await writeFile(join(outDir, 'search-hits-keyboard.png'), await page.screenshot());

        // The wheel takes the view back to the top: the focused hit stays, and stays focused.
        const scroller = await page.locator('.pa-search__head ~ .pa-scroll').boundingBox();
        await page.mouse.move(scroller.x + scroller.width / 2, scroller.y + scroller.height / 2);
        for (let i = 0; i < 40 && (await ctl(page, () => document.querySelector('.pa-search__head ~ .pa-scroll').scrollTop)) > 0; i++) {
          await page.mouse.wheel(0, -2000);
          await page.waitForTimeout(50);
        }
        await page.waitForFunction(() => document.querySelector('.pa-search__head ~ .pa-scroll [data-row="0"]') !== null, null, { timeout: 5000 });
        rows = await drawnRows(page);
        check(rows[0].index === 0 && rows.every((row) => row.marked), 'back at the top the first hits are drawn again with their highlights');
        check(rows.some((row) => row.index === 150), 'the focused hit stays drawn out of view');
        check((await focusedRow(page)) === 150, 'and keeps the focus');
        await writeFile(join(outDir, 'search-hits-back-at-top.png'), await page.screenshot());

        // Up goes on from the focused hit, wherever the view stands; Enter opens it.
        await page.keyboard.press('ArrowUp');
        await page.waitForFunction(() => document.activeElement?.closest('[data-row]')?.dataset.row === '149', null, { timeout: 5000 });
        const wanted = await ctl(page, () => globalThis.__pernokaDebug.controller.getState().results[149].note.path);
        await page.keyboard.press('Enter');
        await page.waitForFunction((path) => {
          const route = globalThis.__pernokaDebug.controller.getState().route;
          return route.name === 'note' && route.id === path;
        }, wanted, { timeout: 5000 });
        check(errors.length === 0, `no page errors: ${errors.join('; ')}`);
      });
    },
  },
];
