// Encrypted notes in Chromium against the fake host, with its stand-in for the host's keyring unlock:
// a locked note opened with its password (a wrong one told, five of them waited out with a
// countdown), edited, sealed on disk and locked again by auto-lock; in a build that offers encryption,
// a note encrypted from its sheet (setting the vault password with the keyring switch on), opened
// from the keyring, and its encryption removed; a stale keyring key switching itself off. Screenshots
// of every sheet and dialog go to test-results/encryption.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { check, repo, vaultOpened, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const PW = 'пароль хранилища 7';
const outDir = join(repo, 'test-results/encryption');

function seedVault({ root, hello }) {
  const host = globalThis.__fakeHost;
  host.fs.addFile(`${root}/Тайна.md`, '# Тайна\n\nкод от сейфа 1234');
  host.fs.addFile(`${root}/План.md`, '# План\n\nсобрать отчёт');
  host.hello.available = hello;
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
}

async function boot(page, baseUrl, width = 1100, height = 820) {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width, height });
  await page.goto(`${baseUrl}/`);
  await vaultOpened(page);
  await page.evaluate(() => document.fonts.ready);
}

const controllerDo = (page, fn, ...args) => page.evaluate(fn, args);
const openNote = (page, path) => controllerDo(page, ([p]) => globalThis.__pernokaDebug.controller.openNote(p), path);
const fileBytes = (page, path) =>
  page.evaluate((p) => {
    const host = globalThis.__fakeHost;
    return host.fs.exists(p) ? Array.from(host.fs.readFile(p)) : null;
  }, `${ROOT}/${path}`);
const prefOf = (page, key) => page.evaluate((k) => globalThis.__fakeHost.stores.contents('prefs.json')[k], key);

async function shot(page, name, target = page) {
  await mkdir(outDir, { recursive: true });
  await page.waitForTimeout(120);
  await writeFile(join(outDir, `${name}.png`), await target.screenshot({ animations: 'disabled', caret: 'hide' }));
}

async function waitFor(page, predicate, arg, message, timeout = 8000) {
  try {
    await page.waitForFunction(predicate, arg, { timeout });
  } catch {
    throw new Error(message);
  }
}

const text = (page) => page.evaluate(() => document.body.innerText);

/** The row menu's items for a note of the list. */
async function rowMenuItems(page, title) {
  await page.locator('.pa-row', { hasText: title }).first().click({ button: 'right' });
  const menu = page.getByRole('menu');
  await menu.waitFor();
  const items = await menu.getByRole('menuitem').allInnerTexts();
  await page.keyboard.press('Escape');
  await menu.waitFor({ state: 'detached' });
  return items.map((item) => item.trim());
}

async function typePassword(page, password) {
  const field = page.locator('.pa-locked input[type=password]');
  await field.fill(password);
  await field.press('Enter');
}

export const tests = [
  {
    name: 'without the offer a locked note opens with its password, locks itself, and five wrong passwords wait with a countdown',
    run: (env) =>
      withPage(env, { seed: seedVault, seedArg: { root: ROOT, hello: false } }, async ({ page, errors }) => {
        await boot(page, env.baseUrl);
        // The note is sealed by the controller: this build offers no way to do it in the interface.
        await controllerDo(page, async () => {
          const c = globalThis.__pernokaDebug.controller;
          await c.setVaultPassword('пароль хранилища 7');
          await c.encryptNote('Тайна.md', 'кличка кота и год');
          c.lockAll();
        });
        check(!(await rowMenuItems(page, 'План')).includes('Зашифровать'), 'the list offers no encryption');
        check((await rowMenuItems(page, 'Тайна')).includes('Снять шифрование'), 'an encrypted note can still be decrypted');
        await openNote(page, 'Тайна.md.enc');
        await page.locator('.pa-locked').waitFor();
        check((await text(page)).includes('Подсказка: кличка кота и год'), 'the hint shows');
        check((await page.getByRole('button', { name: /связк|отпечат/ }).count()) === 0, 'no keyring unlock without the host offering it');
        await typePassword(page, 'не тот');
        await page.getByRole('status').filter({ hasText: 'Пароль не подошёл' }).waitFor();
        check((await page.inputValue('.pa-locked input[type=password]')) === '', 'the field is emptied');
        await shot(page, 'locked-wrong-password', page.locator('.pa-editor'));

        await typePassword(page, PW);
        await page.locator('.pa-editor .cm-content').waitFor();
        check((await page.inputValue('.pa-editor__title')) === 'Тайна', 'the decrypted title');
        await page.getByRole('status').filter({ hasText: 'Расшифровано · закроется через 10 мин' }).waitFor();
        // On the text's first line: a click below the text would add a trailing line.
        await page.click('.cm-content .cm-line');
        await page.keyboard.press('Control+End');
        await page.keyboard.type(' и 5678');
        await waitFor(
          page,
          () => globalThis.__pernokaDebug.controller.unlockedNote('Тайна.md.enc')?.body.endsWith(' и 5678'),
          null,
          'the edit reaches the unlocked note',
        );
        await controllerDo(page, () => globalThis.__pernokaDebug.controller.settleWrites());
        const sealed = Buffer.from(await fileBytes(page, 'Тайна.md.enc')).toString('utf8');
        check(sealed.startsWith('PRNK') && !sealed.includes('5678') && !sealed.includes('сейфа'), 'the file on disk stays sealed');
        check((await fileBytes(page, 'Тайна.md')) === null, 'no plain file beside it');

        // The last half minute, then the time is up: the note locks itself and the lock view returns.
        const setLockIn = (ms) =>
          controllerDo(
            page,
            ([left]) => {
              const c = globalThis.__pernokaDebug.controller;
              const unlocked = c.getState().unlocked;
              const entry = unlocked['Тайна.md.enc'];
              c.patch({ unlocked: { ...unlocked, 'Тайна.md.enc': { ...entry, lockAt: Date.now() + left } } });
            },
            ms,
          );
        await setLockIn(25_000);
        await page.getByRole('status').filter({ hasText: 'Закроется через 30 секунд' }).waitFor();
        await shot(page, 'unlocked-closing-soon', page.locator('.pa-editor'));
        await setLockIn(0);
        await page.locator('.pa-locked').waitFor({ timeout: 4000 });

        await typePassword(page, PW);
        await page.locator('.pa-editor .cm-content').waitFor();
        const reopened = await page.locator('.cm-content').innerText();
        check(reopened.includes('1234') && reopened.includes('и 5678'), `the edit was saved sealed and opens again: ${JSON.stringify(reopened)}`);
        await page.getByRole('button', { name: 'Запереть сейчас' }).click();
        await page.locator('.pa-locked').waitFor();

        for (let n = 0; n < 5; n++) {
          await typePassword(page, `ошибка ${n}`);
          await page.getByRole('status').filter({ hasText: n < 4 ? 'Пароль не подошёл' : 'Попробуйте через 30 секунд' }).waitFor();
        }
        check(await page.locator('.pa-locked input[type=password]').isDisabled(), 'the field waits');
        await shot(page, 'locked-try-later', page.locator('.pa-editor'));
        await page.getByRole('status').filter({ hasText: /Попробуйте через 2[78] секунд$/ }).waitFor({ timeout: 5000 });
        check(await page.getByRole('button', { name: 'Разблокировать' }).isDisabled(), 'the button waits too');
        check(errors.length === 0, errors.join('\n'));
      }),
  },
  {
    name: 'with the offer a note is encrypted from its sheet, opened from the keyring, and its encryption removed',
    run: async (env) => {
      const baseUrl = await env.offerBaseUrl();
      await withPage(env, { seed: seedVault, seedArg: { root: ROOT, hello: true } }, async ({ page, errors }) => {
        await boot(page, baseUrl);
        check((await rowMenuItems(page, 'План')).includes('Зашифровать'), 'the list offers encryption');
        await openNote(page, 'План.md');
        await page.locator('.pa-editor .cm-content').waitFor();
        await page.getByRole('button', { name: 'Инфо' }).click();
        await page.locator('aside.pa-info').waitFor();
        await shot(page, 'info-panel', page.locator('.pa-editor'));
        await page.getByRole('button', { name: 'Ещё' }).click();
        const noteSheet = page.getByRole('dialog', { name: 'Инфо' });
        await noteSheet.waitFor();
        await shot(page, 'note-sheet');
        await noteSheet.getByRole('button', { name: 'Зашифровать' }).click();

        const sheet = page.getByRole('dialog', { name: 'Зашифровать заметку' });
        await sheet.getByLabel('Повторите пароль').waitFor();
        await sheet.getByLabel('Пароль', { exact: true }).fill(PW);
        await sheet.getByLabel('Повторите пароль').fill(PW);
        await sheet.getByLabel('Подсказка (по желанию)').fill('как обычно');
        const keyring = sheet.getByRole('switch', { name: 'Открывать ключом из связки ключей системы' });
        check(await keyring.isChecked(), 'the keyring switch is on by default');
        check(!(await sheet.innerText()).includes('отпечат'), 'no fingerprint is promised');
        await shot(page, 'encrypt-sheet-first-password');
        await sheet.getByRole('button', { name: 'Зашифровать' }).click();
        await sheet.waitFor({ state: 'detached' });
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().route.id === 'План.md.enc', null, 'the route follows the note');
        await page.getByRole('status').filter({ hasText: 'Расшифровано' }).waitFor();
        await page.locator('.cm-content', { hasText: 'собрать отчёт' }).waitFor({ timeout: 3000 });
        check((await page.inputValue('.pa-editor__title')) === 'План', 'the encrypted note keeps its title in the editor');
        check((await fileBytes(page, 'План.md')) === null, 'the plain file is gone');
        check(Buffer.from(await fileBytes(page, 'План.md.enc')).toString('latin1').startsWith('PRNK'), 'the container is written');
        check((await prefOf(page, 'security.biometrics')) === true, 'the keyring unlock is on');

        // Locked again, the note offers the keyring at once.
        await page.getByRole('button', { name: 'Запереть сейчас' }).click();
        await controllerDo(page, () => globalThis.__pernokaDebug.controller.lockAll());
        await openNote(page, 'Тайна.md');
        await page.locator('.pa-editor .cm-content').waitFor();
        await openNote(page, 'План.md.enc');
        const helloSheet = page.getByRole('dialog', { name: 'Открыть ключом из связки ключей' });
        await helloSheet.waitFor();
        await shot(page, 'keyring-sheet');
        await helloSheet.getByRole('button', { name: 'Открыть ключом из связки' }).click();
        await page.locator('.pa-editor .cm-content').waitFor();
        check((await page.inputValue('.pa-editor__title')) === 'План', 'opened from the keyring');

        await page.getByRole('button', { name: 'Ещё' }).click();
        await page.getByRole('dialog', { name: 'Инфо' }).getByRole('button', { name: 'Снять шифрование' }).click();
        const removal = page.getByRole('dialog', { name: 'Снять шифрование' });
        await removal.getByLabel('Пароль').fill('не тот');
        await removal.getByRole('button', { name: 'Снять шифрование' }).click();
        await removal.getByRole('alert').filter({ hasText: 'Пароль не подошёл' }).waitFor();
        await shot(page, 'remove-wrong-password');
        await removal.getByLabel('Пароль').fill(PW);
        await removal.getByRole('button', { name: 'Снять шифрование' }).click();
        await page.getByText('Шифрование снято · заметка снова обычный файл').waitFor();
        await waitFor(page, (root) => globalThis.__fakeHost.fs.exists(`${root}/План.md`), ROOT, 'the plain file is back');
        const plain = await page.evaluate((p) => globalThis.__fakeHost.fs.textAt(p), `${ROOT}/План.md`);
        check(plain === '# План\n\nсобрать отчёт', `the plain file holds the note: ${JSON.stringify(plain)}`);
        check((await fileBytes(page, 'План.md.enc')) === null, 'the container is gone');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'a keyring key that no longer opens the vault switches itself off and leaves the password',
    run: (env) =>
      withPage(env, { seed: seedVault, seedArg: { root: ROOT, hello: true } }, async ({ page, errors }) => {
        await boot(page, env.baseUrl, 700, 820);
        await controllerDo(page, async () => {
          const c = globalThis.__pernokaDebug.controller;
          await c.setVaultPassword('пароль хранилища 7', true);
          await c.encryptNote('Тайна.md');
          c.lockAll();
        });
        check((await prefOf(page, 'security.biometrics')) === true, 'enrolled with the password');
        // The vault password changed elsewhere: the kept key belongs to the old one.
        await page.evaluate(() => globalThis.__fakeHost.hello.secrets.set('vault', new Uint8Array(32).fill(9)));
        await openNote(page, 'Тайна.md.enc');
        const helloSheet = page.getByRole('dialog', { name: 'Открыть ключом из связки ключей' });
        await helloSheet.getByRole('button', { name: 'Открыть ключом из связки' }).click();
        await page.getByRole('status').filter({ hasText: 'Ключ из связки больше не подходит к этому хранилищу' }).waitFor();
        check((await page.getByRole('button', { name: 'Открыть ключом из связки' }).count()) === 0, 'the keyring button is gone');
        check((await prefOf(page, 'security.biometrics')) === false, 'the switch is off');
        check(!(await page.evaluate(() => globalThis.__fakeHost.hello.secrets.has('vault'))), 'the key is removed');
        await shot(page, 'locked-keyring-stale-narrow');
        await typePassword(page, PW);
        await page.locator('.pa-editor .cm-content').waitFor();
        check(errors.length === 0, errors.join('\n'));
      }),
  },
];
