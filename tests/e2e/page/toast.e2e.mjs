// A toast with an action in Chromium against the fake host, its time run by the page's clock: it
// stays past the plain toast's 6 s, and while the pointer rests on it or the keyboard focus is on its
// action; once they leave it goes after the time it had left (at least 2 s). Screenshot in
// test-results/toast.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { check, repo, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const outDir = join(repo, 'test-results/toast');

function seed({ root }) {
  const host = globalThis.__fakeHost;
  host.fs.addFile(`${root}/Идеи.md`, '# Идеи\n\nтихая комната');
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
}

const MESSAGE = 'Копия в папке ждёт подключения';

/** Raises the toast with its action, as the sync page does when its folder is to be connected again. */
const raise = (page) =>
  page.evaluate((message) => {
    globalThis.__actionRuns = 0;
    globalThis.__pernokaDebug.controller.toast({ message, actionLabel: 'Подключить', onAction: () => void globalThis.__actionRuns++ });
  }, MESSAGE);

export const tests = [
  {
    name: 'a toast with an action stays 8 s, and while the pointer or the keyboard focus is on it',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed, seedArg: { root: ROOT } }, async ({ page, errors }) => {
        await page.clock.install();
        await page.emulateMedia({ reducedMotion: 'reduce' });
        await page.setViewportSize({ width: 1100, height: 800 });
        await page.goto(`${env.baseUrl}/`);
        await page.waitForFunction(() => globalThis.__pernokaDebug && !globalThis.__pernokaDebug.controller.getState().booting);
        const toast = page.locator('.p-toast', { hasText: MESSAGE });
        const shown = () => toast.isVisible();

        // Past the 6 s of a plain toast it is still there.
        await raise(page);
        await toast.waitFor();
        await page.clock.runFor(7000);
        check(await shown(), 'the toast went before 8 s');
        // The pointer rests on it: it stays.
        const box = await toast.boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.clock.runFor(30_000);
        check(await shown(), 'the toast went under the pointer');
        await page.screenshot({ path: join(outDir, 'under-the-pointer.png') });
        // Left with about a second to go, it stays 2 s more.
        await page.mouse.move(10, box.y - 300);
        await page.clock.runFor(1500);
        check(await shown(), 'the toast went at once when the pointer left');
        await page.clock.runFor(1000);
        await toast.waitFor({ state: 'detached', timeout: 5000 });

        // The keyboard reaches its action (the last thing on the page): it stays while the focus is
        // there, and once the focus leaves it has the time it had left.
        const onToast = () => page.evaluate(() => document.activeElement?.closest('.p-toast') != null && document.activeElement.textContent);
        await raise(page);
        await toast.waitFor();
        await page.keyboard.press('Shift+Tab');
        check((await onToast()) === 'Подключить', 'Shift+Tab did not reach the action');
        await page.clock.runFor(30_000);
        check(await shown(), 'the toast went while its action had the focus');
        await page.keyboard.press('Shift+Tab');
        check((await onToast()) === false, 'the focus stayed on the toast');
        await page.clock.runFor(6000);
        check(await shown(), 'the toast went at once when the focus left');
        await page.clock.runFor(2500);
        await toast.waitFor({ state: 'detached', timeout: 5000 });

        // Tab comes back to the next one's action, and Enter runs it once.
        await raise(page);
        await toast.waitFor();
        await page.keyboard.press('Tab');
        check((await onToast()) === 'Подключить', 'Tab did not reach the action');
        await page.clock.runFor(30_000);
        check(await shown(), 'the toast went while its action had the focus');
        await page.keyboard.press('Enter');
        await toast.waitFor({ state: 'detached', timeout: 5000 });
        check((await page.evaluate(() => globalThis.__actionRuns)) === 1, 'the action ran once');
        check(errors.every((error) => /Failed to load resource/.test(error)), errors.join('\n'));
      });
    },
  },
];
