// The notes list drawn only around the view, in Chromium against the fake host: 600 notes sorted by
// title. A table of scroll offsets gives the rows drawn and the row at the top of the view; the
// keyboard focus and the selected note outlive a scroll far away and back, Down goes on from the
// focused row even while it is out of view, and another folder starts at the top. Screenshots in
// test-results/notes-list-scroll, to be looked at.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { check, openSeededVault, repo, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const outDir = join(repo, 'test-results/notes-list-scroll');
const NOTES = 600;

function seedVault({ root, notes }) {
  const host = globalThis.__fakeHost;
  const filler = 'короткая запись о том, что было сделано за день и что осталось на завтра, без спешки и без лишних слов';
  for (let i = 0; i < notes; i++) {
    const n = String(i).padStart(3, '0');
    const folder = i < 10 ? 'Малая' : 'Большая';
    host.fs.addFile(`${root}/${folder}/Заметка ${n}.md`, `# Заметка ${n}\n\n${filler} ${n}.\n`);
  }
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
  localStorage.setItem('pernoka.appearance', JSON.stringify({ theme: 'paper' }));
}

/** Notes of many months (a caption for every five notes), some without a snippet: rows of three heights. */
function seedMonths({ root, notes }) {
  const host = globalThis.__fakeHost;
  const filler = 'запись о прошедшем месяце, о планах и о том, что удалось сделать, а что отложено на потом без сожаления';
  for (let i = 0; i < notes; i++) {
    const n = String(i).padStart(3, '0');
    const month = new Date(Date.UTC(2020, i / 5, 10, 12));
    const body = i % 7 === 3 ? '' : `${filler} ${n}.\n`;
    host.fs.addFile(`${root}/Месяцы/Запись ${n}.md`, `---\nupdated: ${month.toISOString()}\n---\n# Запись ${n}\n\n${body}`);
  }
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
  localStorage.setItem('pernoka.appearance', JSON.stringify({ theme: 'paper' }));
}

const ctl = (page, body, arg) => page.evaluate(body, arg);
const frames = (page) => ctl(page, () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));

/** The list's scroll state: the drawn rows' numbers, the row at the top of the view, the focus. */
const listView = (page) =>
  ctl(page, () => {
    const scroller = document.querySelector('.pa-pane--list .pa-scroll');
    const numberOf = (element) => Number(/Заметка (\d+)/.exec(element?.querySelector('.pa-row__title')?.textContent ?? '')?.[1] ?? NaN);
    const items = [...scroller.querySelectorAll('[role=list] > [role=listitem]')];
    const top = scroller.getBoundingClientRect().top;
    const atTop = items.find((item) => {
      const box = item.getBoundingClientRect();
      return box.top <= top + 1 && box.bottom > top + 1;
    });
    const focusedRow = document.activeElement?.closest('.pa-row-shell');
    return {
      offset: scroller.scrollTop,
      height: scroller.clientHeight,
      rowHeight: items[0]?.getBoundingClientRect().height ?? 0,
      first: numberOf(items[0]),
      last: numberOf(items.at(-1)),
      atTop: atTop ? numberOf(atTop) : null,
      focused: focusedRow ? numberOf(focusedRow) : document.activeElement?.getAttribute('role') ?? document.activeElement?.tagName,
      selected: numberOf(scroller.querySelector('.pa-row--selected')?.closest('.pa-row-shell')),
    };
  });

const scrollTo = async (page, offset) => {
  await ctl(page, (to) => void (document.querySelector('.pa-pane--list .pa-scroll').scrollTop = to), offset);
  await frames(page);
  await frames(page);
};

/** Wheel steps over the list, as a user scrolls. */
const wheel = async (page, delta, steps) => {
  const box = await page.locator('.pa-pane--list .pa-scroll').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (let i = 0; i < steps; i++) {
    await page.mouse.wheel(0, delta);
    await frames(page);
  }
  await frames(page);
};

export const tests = [
  {
    name: 'notes list: the rows drawn follow the scroll, the focus and the selection outlive a scroll far away and back',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed: seedVault, seedArg: { root: ROOT, notes: NOTES } }, async ({ page, errors }) => {
        await openSeededVault(page, env, { notes: NOTES, width: 1400, height: 800 });
        await ctl(page, () => {
          const c = globalThis.__pernokaDebug.controller;
          c.setSortMode(null, 'title');
          c.setSortMode('Малая', 'title');
          c.setScope('all');
          c.navigate({ name: 'list' });
        });
        await page.evaluate(() => document.fonts.ready);
        await page.waitForSelector('.pa-pane--list .pa-row');
        await frames(page);

        // The window: 20 rows before the row at the offset, 40 beyond the rows in view (measured at
        // the first scroll); the row at the top of the view is the one the offset stands for.
        const { rowHeight, height } = await listView(page);
        check(rowHeight > 74, `a row with two lines of snippet is taller than the least row height: ${rowHeight}`);
        const visible = Math.ceil(height / rowHeight);
        const end = NOTES * rowHeight - height;
        for (const offset of [10 * rowHeight, 0, 137 * rowHeight + 30, 300 * rowHeight, end - 5 * rowHeight, end, end + 5000]) {
          await scrollTo(page, offset);
          // A loaded machine may take a few frames more to draw the window.
          let got;
          let expected;
          for (let tries = 0; tries < 20; tries++) {
            const seen = await listView(page);
            const at = Math.floor(Math.min(seen.offset, end) / rowHeight + 1e-6);
            const first = Math.max(0, at - 20);
            expected = { first, last: Math.min(NOTES, first + visible + 40) - 1, atTop: at };
            got = { first: seen.first, last: seen.last, atTop: seen.atTop };
            if (JSON.stringify(got) === JSON.stringify(expected)) break;
            await frames(page);
          }
          check(JSON.stringify(got) === JSON.stringify(expected), `offset ${offset}: rows ${JSON.stringify(got)}, expected ${JSON.stringify(expected)}`);
        }
        await scrollTo(page, 0);
        await page.screenshot({ path: join(outDir, 'top.png') });

        // A note opened, the focus moved down from it by the keyboard.
        await page.locator('.pa-pane--list .pa-row', { hasText: 'Заметка 003' }).click();
        await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().route.name === 'note');
        await page.locator('.pa-pane--list .pa-row', { hasText: 'Заметка 003' }).focus();
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowDown');
        let seen = await listView(page);
        check(seen.focused === 5 && seen.selected === 3, `focus and selection before the scroll: ${JSON.stringify(seen)}`);

        // Far away the row is not drawn and the list holds the focus; back again the row has it.
        await wheel(page, 1500, 12);
        seen = await listView(page);
        check(seen.first > 5 && seen.focused === 'list', `far away: ${JSON.stringify(seen)}`);
        await page.screenshot({ path: join(outDir, 'far.png') });
        await wheel(page, -1500, 14);
        seen = await listView(page);
        check(seen.offset === 0 && seen.focused === 5 && seen.selected === 3, `back at the top: ${JSON.stringify(seen)}`);
        await page.keyboard.press('ArrowDown');
        check((await listView(page)).focused === 6, 'Down goes on from the focused row');

        // Down while the focused row is out of view brings the next row into view with the focus.
        await scrollTo(page, 200 * rowHeight);
        check((await listView(page)).focused === 'list', 'the list holds the focus while its row is away');
        await page.keyboard.press('ArrowDown');
        await page.waitForFunction(() => document.activeElement?.closest('.pa-row-shell')?.textContent.includes('Заметка 007'), null, { timeout: 5000 });
        seen = await listView(page);
        const box = await page.locator('.pa-pane--list .pa-row', { hasText: 'Заметка 007' }).boundingBox();
        const pane = await page.locator('.pa-pane--list .pa-scroll').boundingBox();
        check(box.y >= pane.y - 1 && box.y + box.height <= pane.y + pane.height + 1, `the row taking the focus is in view: ${JSON.stringify({ box, pane })}`);
        await page.screenshot({ path: join(outDir, 'focused.png') });

        // Another folder, opened from far down a longer list, starts at its top.
        await scrollTo(page, end);
        await ctl(page, () => globalThis.__pernokaDebug.controller.openFolder('Малая'));
        await page.waitForFunction(() => document.querySelector('.pa-pane--list .pa-header__title')?.textContent === 'Малая');
        await frames(page);
        seen = await listView(page);
        check(seen.offset === 0 && seen.first === 0 && seen.last === 9 && seen.atTop === 0, `another folder starts at its top: ${JSON.stringify(seen)}`);
        check(errors.length === 0, `page errors: ${errors.join('; ')}`);
      });
    },
  },
  {
    name: 'notes list: at the end of a list with month captions and short rows the window stays put',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed: seedMonths, seedArg: { root: ROOT, notes: 300 } }, async ({ page, errors }) => {
        await openSeededVault(page, env, { notes: 300, width: 1400, height: 800 });
        await ctl(page, () => {
          const c = globalThis.__pernokaDebug.controller;
          c.setSortMode(null, 'updated');
          c.setScope('all');
          c.navigate({ name: 'list' });
        });
        await page.evaluate(() => document.fonts.ready);
        await page.waitForSelector('.pa-pane--list .pa-row');
        check((await page.locator('.pa-pane--list .pa-notes > :not([role=listitem]):not([aria-hidden])').count()) > 3, 'month captions are drawn');
        // Reaching the end from several places (the end asked for twice: the rows drawn there may be
        // taller than they were counted): each time the list comes to rest within a few frames, with
        // the last note in view, and then draws nothing more.
        for (const from of [0, 20_000, 0]) {
          await scrollTo(page, from);
          for (let jump = 0; jump < 2; jump++) {
            await ctl(page, () => void (document.querySelector('.pa-pane--list .pa-scroll').scrollTop = 1e7));
            for (let i = 0; i < 5; i++) await frames(page);
          }
          const changes = await ctl(
            page,
            () =>
              new Promise((done) => {
                const scroller = document.querySelector('.pa-pane--list .pa-scroll');
                let count = 0;
                const watch = new MutationObserver((records) => void (count += records.length));
                watch.observe(scroller, { childList: true, subtree: true, attributes: true });
                let left = 30;
                const tick = () => {
                  if (--left > 0) return void requestAnimationFrame(tick);
                  watch.disconnect();
                  done(count);
                };
                requestAnimationFrame(tick);
              }),
          );
          check(changes === 0, `from ${from}: the list at its end still draws (${changes} changes in 30 frames)`);
          const last = await ctl(page, () => {
            const scroller = document.querySelector('.pa-pane--list .pa-scroll');
            const rows = [...scroller.querySelectorAll('[role=listitem]')];
            const box = rows.at(-1).getBoundingClientRect();
            const view = scroller.getBoundingClientRect();
            return { title: rows.at(-1).querySelector('.pa-row__title').textContent, inView: box.bottom <= view.bottom + 1 && box.top >= view.top - 1, box: [box.top, box.bottom], view: [view.top, view.bottom], offset: scroller.scrollTop, height: scroller.scrollHeight };
          });
          check(/^Запись 00[0-4]$/.test(last.title) && last.inView, `from ${from}: the last note in view: ${JSON.stringify(last)}`);
        }
        // A note opened at the end is marked and the window stays put.
        await page.locator('.pa-pane--list .pa-row', { hasText: 'Запись 003' }).click();
        await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().route.name === 'note');
        await frames(page);
        const marked = await ctl(page, () => document.querySelector('.pa-pane--list .pa-row--selected .pa-row__title')?.textContent);
        check(marked === 'Запись 003', `the opened note's row is marked: ${marked}`);
        await page.screenshot({ path: join(outDir, 'months-end.png') });
        check(errors.length === 0, `page errors: ${errors.join('; ')}`);
      });
    },
  },
];
