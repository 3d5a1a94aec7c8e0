// The quick note in Chromium against the fake host: the global hotkey's event opens the sheet over the
// open screen, a folder is chosen from its menu, Ctrl+Enter saves the note into that folder, and the
// tray's quick-note item opens the sheet again with the folder kept. Screenshots go to test-results/quick-note.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { check, repo, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const outDir = join(repo, 'test-results/quick-note');

function seed({ root }) {
  const host = globalThis.__fakeHost;
  host.fs.addFile(`${root}/Работа/План.md`, '# План\n\nтекст');
  host.fs.addFile(`${root}/Идеи.md`, '# Идеи\n\nтихая комната');
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
}

const shot = (page, name) => page.screenshot({ path: join(outDir, `${name}.png`) });
const state = (page) => page.evaluate(() => globalThis.__pernokaDebug.controller.getState());
const emit = (page, event, payload) =>
  page.evaluate(([name, value]) => globalThis.__fakeHost.emit(name, value), [event, payload ?? null]);

export const tests = [
  {
    name: 'the hotkey opens the sheet, Ctrl+Enter saves into the chosen folder, the tray opens it with the folder kept',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed, seedArg: { root: ROOT } }, async ({ page }) => {
        await page.emulateMedia({ reducedMotion: 'reduce' });
        await page.setViewportSize({ width: 1300, height: 900 });
        await page.goto(`${env.baseUrl}/`);
        await page.waitForFunction(() => globalThis.__pernokaDebug && !globalThis.__pernokaDebug.controller.getState().booting);
        // The shell services (the tray's event among them) start a moment after the first render.
        await page.waitForFunction(() => globalThis.__fakeHost.listening.has('pernoka://quick-note'));

        await page.waitForFunction(() => globalThis.__fakeHost.emit('pernoka://global-hotkey', 'Ctrl+Alt+N'));
        const field = page.getByLabel('Текст записки');
        await field.waitFor();
        check(await field.evaluate((node) => node === document.activeElement), 'the text area has the focus');
        const save = page.getByRole('button', { name: 'Записать' });
        await page.keyboard.type('   ');
        check(await save.isDisabled(), 'blanks leave the save button disabled');

        await page.getByRole('button', { name: 'Папка', exact: true }).click();
        await page.getByRole('option', { name: 'Работа', exact: true }).click();
        check((await page.getByRole('listbox').count()) === 0, 'choosing closes the menu');
        await field.focus();
        await page.keyboard.press('Control+a');
        await page.keyboard.type('  Позвонить маме');
        await page.keyboard.press('Enter');
        await page.keyboard.type('в субботу  ');
        await shot(page, 'sheet');
        await page.keyboard.press('Control+Enter');

        await page.getByText('Записка добавлена').waitFor();
        const written = await page.evaluate((root) => globalThis.__fakeHost.fs.textAt(`${root}/Работа/Позвонить маме.md`), ROOT);
        check(written !== null && written.includes('Позвонить маме\nв субботу'), `the note is in the chosen folder: ${written}`);
        check((await state(page)).quickNoteOpen === false, 'saving closes the sheet');

        check(await emit(page, 'pernoka://quick-note'), 'the page listens to the tray item');
        await field.waitFor();
        check((await field.inputValue()) === '', 'the sheet opens empty');
        check((await page.locator('.pa-quick__folder-name').textContent()) === 'Работа', 'the chosen folder is kept');
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => !globalThis.__pernokaDebug.controller.getState().quickNoteOpen);
      });
    },
  },
];
