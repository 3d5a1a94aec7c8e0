// The storage, about, transfer, security and account pages of the settings in Chromium against the
// fake host: a vault folder that is gone at start is found again through the boot toast, the storage
// page and the folder dialog; the about page shows the version and build and opens its links; the
// vault password is changed in its dialog (a wrong one, the guard's delay counted down, success),
// auto-lock chosen and the keyring unlock switched; the account's consents and sign-out, its
// requests going to the stand-in service. Screenshots go to test-results/settings.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { startMakerService } from '../../lib/maker-service.mjs';
import { check, repo, withPage } from './harness.mjs';

const GONE = '/home/user/Заметки';
const MOVED = '/home/user/Документы/Заметки';
const outDir = join(repo, 'test-results/settings');

/** An onboarded user whose vault folder was moved away: the stored path no longer exists. */
function seedMovedVault({ moved, gone }) {
  const host = globalThis.__fakeHost;
  host.fs.addDir(moved);
  host.fs.addFile(`${moved}/Идеи.md`, '# Идеи\n\nтихая комната для мыслей');
  host.fs.addFile(`${moved}/План.md`, '# План\n\nпо пунктам');
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': gone, onboarded: true });
}

const controllerState = (page) => page.evaluate(() => {
  const c = globalThis.__pernokaDebug?.controller;
  if (!c) return { route: {}, notes: 0, open: false, booting: true };
  const s = c.getState();
  return { route: s.route, notes: s.notes.length, open: c.vaultRef !== null, booting: s.booting };
});

const SERVICE = 'https://pernoka.tovlo.ru';

/** The page's requests to the maker's service go to the stand-in instead. */
async function routeToStandIn(page, service) {
  await page.route(`${SERVICE}/**`, async (route) => {
    const request = route.request();
    const answer = await service.fetch(request.url().replace(SERVICE, service.origin), {
      method: request.method(),
      headers: request.headers(),
      body: request.postData() ?? undefined,
    });
    await route.fulfill({ status: answer.status, headers: Object.fromEntries(answer.headers), body: Buffer.from(await answer.arrayBuffer()) });
  });
}

/** Flips a kit switch as the user does, by its drawn track and label (the input itself is hidden). */
const flip = (page, name) => page.locator('label.p-switch', { hasText: name }).click();

async function until(read, ok, what, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await read();
    if (ok(value)) return value;
    if (Date.now() > end) throw new Error(`${what}: ${JSON.stringify(value)}`);
    await new Promise((done) => setTimeout(done, 30));
  }
}

export const tests = [
  {
    name: 'a vault folder gone at start is opened again from the boot toast through the storage page and the folder dialog',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed: seedMovedVault, seedArg: { moved: MOVED, gone: GONE } }, async ({ page, errors }) => {
        await page.emulateMedia({ reducedMotion: 'reduce' });
        await page.setViewportSize({ width: 1100, height: 800 });
        await page.goto(`${env.baseUrl}/`);
        const toast = page.locator('.p-toast', { hasText: 'Папка недоступна' });
        await toast.getByRole('button', { name: 'Выбрать папку' }).click();
        await page.getByRole('button', { name: 'Сменить папку' }).waitFor();
        check((await controllerState(page)).open === false, 'no vault is open while its folder is gone');

        // A cancelled dialog changes nothing.
        await page.getByRole('button', { name: 'Сменить папку' }).click();
        await page.waitForTimeout(200);
        check((await controllerState(page)).open === false, 'a cancelled dialog opened a vault');

        // A folder the host refuses opens nothing, and the host's own reason is shown.
        for (const [answer, reason] of [
          ['/home/user/нет такой', 'не удалось открыть каталог /home/user/нет такой'],
          ['/home', '/home — в нём лежит /home/user; выберите папку внутри него'],
        ]) {
          await page.evaluate((folder) => globalThis.__fakeHost.dialogAnswers.push(folder), answer);
          await page.getByRole('button', { name: 'Сменить папку' }).click();
          await page.locator('.p-toast', { hasText: reason }).waitFor();
          check((await controllerState(page)).open === false, `a refused folder opened a vault: ${answer}`);
        }

        await page.evaluate((moved) => globalThis.__fakeHost.dialogAnswers.push(moved), MOVED);
        await page.getByRole('button', { name: 'Сменить папку' }).click();
        await until(() => controllerState(page), (s) => s.open && s.notes === 2, 'the moved vault did not open');
        // The vault opens as at a start, on the note list; the storage page then names its folder.
        check((await controllerState(page)).route.name === 'list', 'the opened vault does not show its notes');
        await page.evaluate(() => globalThis.__pernokaDebug.controller.openSettings('storage'));
        await page.getByTestId('vault-folder').filter({ hasText: MOVED }).waitFor();
        const files = await page.locator('.pa-info__row', { hasText: 'Файлов' }).locator('.pa-info__value').textContent();
        check(files === '2', `the files row shows ${files}`);
        const indicator = await page.evaluate(() => globalThis.__pernokaDebug.controller.getState().syncError);
        check(indicator === null, `the gone folder's failure stays in the indicator: ${indicator}`);
        // The choice is kept: a reload opens the moved folder.
        const stored = await page.evaluate(() => globalThis.__fakeHost.stores.contents('prefs.json')['desktop.vaultPath.local']);
        check(stored === MOVED, `the stored vault path is ${stored}`);

        await page.getByRole('button', { name: 'Найти неиспользуемые вложения' }).click();
        await page.getByText('Неиспользуемых вложений: 0').waitFor();
        await page.getByRole('button', { name: 'Перестроить индекс' }).click();
        await until(() => controllerState(page), (s) => s.notes === 2, 'the rebuilt index lost notes');
        await page.screenshot({ path: join(outDir, 'storage.png'), fullPage: true });
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'the about page shows the version and the build, opens its links and the feedback screen',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const seed = ({ root }) => {
        const host = globalThis.__fakeHost;
        host.fs.addDir(root);
        host.fs.addFile(`${root}/Идеи.md`, '# Идеи\n');
        host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
      };
      await withPage(env, { seed, seedArg: { root: MOVED } }, async ({ page, errors }) => {
        await page.emulateMedia({ reducedMotion: 'reduce' });
        await page.setViewportSize({ width: 1100, height: 900 });
        await page.goto(`${env.baseUrl}/`);
        await until(() => controllerState(page), (s) => s.open && !s.booting, 'the vault did not open');
        await page.evaluate(() => globalThis.__pernokaDebug.controller.openSettings('about'));
        const build = await page.getByTestId('build-id').textContent();
        check(build === 'dev', `build id ${build}`);
        const version = await page.locator('.pa-info__row', { hasText: 'Версия' }).locator('.pa-info__value').textContent();
        check(/\d/.test(version ?? ''), `version ${version}`);
        await page.screenshot({ path: join(outDir, 'about.png'), fullPage: true });

        const links = [
          ['Пользовательское соглашение', 'https://pernoka.ru/legal/terms'],
          ['Особые условия ПЕРНОК', 'https://pernoka.ru/legal/notes'],
          ['Политика обработки персональных данных', 'https://pernoka.ru/legal/privacy'],
          ['Согласие на рекламу', 'https://pernoka.ru/legal/consent/marketing'],
          ['Сайт приложения', 'https://pernoka.ru'],
        ];
        for (const [label] of links) await page.getByRole('button', { name: label, exact: true }).click();
        const opened = await until(
          () => page.evaluate(() => globalThis.__fakeHost.opened.map((o) => o.target)),
          (list) => list.length >= links.length,
          'the links were not all opened',
        );
        check(JSON.stringify(opened) === JSON.stringify(links.map(([, url]) => url)), `opened ${JSON.stringify(opened)}`);

        await page.getByRole('button', { name: 'Рассказать о проблеме' }).click();
        const route = await until(() => controllerState(page), (s) => s.route.name !== 'settings', 'feedback did not open');
        check(route.route.name === 'feedback', `the feedback button went to ${JSON.stringify(route.route)}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'Ctrl+Shift+E opens the transfer page: the current note in each format, everything as zip with its progress, the import entry',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const seed = ({ root }) => {
        const host = globalThis.__fakeHost;
        host.fs.addDir(root);
        host.fs.addFile(`${root}/Идеи.md`, '# Идеи\n\nтихая комната для мыслей\n');
        for (let i = 1; i <= 60; i += 1) host.fs.addFile(`${root}/Архив/Заметка ${i}.md`, `# Заметка ${i}\n\nтекст ${i}\n`);
        host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
      };
      await withPage(env, { seed, seedArg: { root: MOVED } }, async ({ page, errors }) => {
        await page.emulateMedia({ reducedMotion: 'reduce' });
        await page.setViewportSize({ width: 1100, height: 800 });
        await page.goto(`${env.baseUrl}/`);
        await until(() => controllerState(page), (s) => s.open && !s.booting && s.notes === 61, 'the vault did not open');
        await page.evaluate(() => globalThis.__pernokaDebug.controller.openNote('Идеи.md'));
        await until(() => controllerState(page), (s) => s.route.name === 'note', 'the note did not open');
        await page.keyboard.press('Control+Shift+E');
        const formats = page.getByRole('group', { name: 'Текущая заметка' });
        await formats.waitFor();
        const route = (await controllerState(page)).route;
        check(route.name === 'settings' && route.section === 'transfer', `Ctrl+Shift+E went to ${JSON.stringify(route)}`);
        for (const label of ['Markdown', 'HTML', 'DOCX', 'PDF']) {
          const count = await formats.getByRole('button', { name: label, exact: true }).count();
          check(count === 1, `${label}: ${count} buttons`);
        }

        const saved = () => page.evaluate(() => globalThis.__fakeHost.savedFiles.map((f) => f.name));
        for (const [index, label] of ['Markdown', 'HTML', 'DOCX'].entries()) {
          await formats.getByRole('button', { name: label, exact: true }).click();
          await until(saved, (names) => names.length === index + 1, `${label} was not saved`);
        }
        const names = await saved();
        check(/Идеи\.md$/.test(names[0]) && /\.html$/.test(names[1]) && /\.docx$/.test(names[2]), `saved ${names}`);

        // Every value the bar shows while the archive is made.
        await page.evaluate(() => {
          globalThis.__seenProgress = [];
          new MutationObserver(() => {
            const bar = document.querySelector('.pa-page [role=progressbar]');
            if (bar) globalThis.__seenProgress.push(Number(bar.getAttribute('aria-valuenow')));
          }).observe(document.body, { subtree: true, childList: true, attributes: true });
        });
        await page.getByRole('button', { name: 'Выгрузить всё в zip' }).click();
        await until(saved, (list) => list.length === 4, 'the zip was not saved');
        check((await saved())[3] === 'pernoka.zip', `zip saved as ${(await saved())[3]}`);
        const seen = await page.evaluate(() => globalThis.__seenProgress);
        check(seen.some((v) => v > 0 && v < 100), `no progress between the ends: ${seen}`);
        check(seen.every((v, i) => i === 0 || v >= seen[i - 1]), `progress went back: ${seen}`);
        await page.locator('.pa-page [role=progressbar]').waitFor({ state: 'detached' });
        await page.screenshot({ path: join(outDir, 'transfer.png'), fullPage: true });

        await page.getByRole('button', { name: 'Импортировать заметки' }).click();
        await until(() => controllerState(page), (s) => s.route.name === 'import', 'the import screen did not open');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'the security page: the keyring switch, auto-lock, and the password change with a wrong password, the guard\'s countdown and success',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const seed = ({ root }) => {
        const host = globalThis.__fakeHost;
        host.fs.addFile(`${root}/Тайна.md`, '# Тайна\n\nкод от сейфа 1234');
        host.fs.addFile(`${root}/План.md`, '# План\n\nсобрать отчёт');
        host.hello.available = true;
        host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
      };
      await withPage(env, { seed, seedArg: { root: MOVED } }, async ({ page, errors }) => {
        await page.emulateMedia({ reducedMotion: 'reduce' });
        await page.setViewportSize({ width: 1100, height: 860 });
        await page.clock.install();
        await page.goto(`${env.baseUrl}/`);
        await until(() => controllerState(page), (s) => s.open && !s.booting && s.notes === 2, 'the vault did not open');
        await page.evaluate(async () => {
          const c = globalThis.__pernokaDebug.controller;
          await c.setVaultPassword('старый пароль 1');
          await c.encryptNote('Тайна.md', null);
          c.lockAll();
        });
        await page.evaluate(() => globalThis.__pernokaDebug.controller.openSettings('security'));
        const prefs = () => page.evaluate(() => globalThis.__fakeHost.stores.contents('prefs.json'));

        // Auto-lock: the value in effect is written when the page opens, then each choice.
        const autoLock = page.getByRole('radiogroup', { name: 'Автозамок' });
        await autoLock.waitFor();
        await until(prefs, (p) => p['security.autoLockMinutes'] === 10, 'the shown auto-lock was not written');
        await autoLock.getByRole('radio', { name: 'через 5 минут' }).click();
        await until(prefs, (p) => p['security.autoLockMinutes'] === 5, 'five minutes were not stored');
        await autoLock.getByRole('radio', { name: 'до выхода из приложения' }).click();
        await until(prefs, (p) => p['security.autoLockMinutes'] === null, 'never was not stored');
        check((await page.evaluate(() => globalThis.__pernokaDebug.controller.getAutoLockMinutes())) === null, 'the controller still locks');

        // The keyring switch: its texts, not a fingerprint's; it waits for the password.
        const KEYRING = 'Открывать ключом из связки ключей системы';
        const keyring = page.getByRole('switch', { name: KEYRING });
        check(await keyring.isDisabled(), 'the switch can be turned on without a password');
        check(!(await page.locator('.pa-page').innerText()).includes('отпечат'), 'a fingerprint is promised');
        const vaultPassword = page.getByLabel('Пароль хранилища');
        await vaultPassword.fill('не тот');
        await flip(page, KEYRING);
        await page.getByRole('alert').filter({ hasText: 'Пароль не подошёл' }).waitFor();
        check(!(await keyring.isChecked()), 'a wrong password turned the switch on');
        await page.screenshot({ path: join(outDir, 'security-keyring-wrong.png'), fullPage: true });
        await vaultPassword.fill('старый пароль 1');
        check((await page.getByRole('alert').count()) === 0, 'typing did not clear the error');
        await flip(page, KEYRING);
        await until(prefs, (p) => p['security.biometrics'] === true, 'the keyring unlock was not stored', 20000);
        await page.getByLabel('Пароль хранилища').waitFor({ state: 'detached' });
        check(await page.evaluate(() => globalThis.__fakeHost.hello.secrets.has('vault')), 'no key in the keyring');
        await flip(page, KEYRING);
        await until(prefs, (p) => p['security.biometrics'] === false, 'the keyring unlock was not turned off');
        check(!(await page.evaluate(() => globalThis.__fakeHost.hello.secrets.has('vault'))), 'the key stays in the keyring');
        await page.screenshot({ path: join(outDir, 'security.png'), fullPage: true });

        // The password change: the button waits for a long enough new password and its repeat.
        await page.getByRole('button', { name: 'Сменить пароль' }).click();
        const dialog = page.getByRole('dialog', { name: 'Смена пароля хранилища' });
        const change = dialog.getByRole('button', { name: 'Сменить пароль' });
        await dialog.getByLabel('Текущий пароль').fill('неверный');
        await dialog.getByLabel('Новый пароль').fill('семь777');
        await dialog.getByLabel('Повторите пароль').fill('семь777');
        await dialog.getByRole('alert').filter({ hasText: 'Не меньше 8 символов' }).waitFor();
        check(await change.isDisabled(), 'a 7-character password can be set');
        await dialog.getByLabel('Новый пароль').fill('новый пароль 2');
        await dialog.getByRole('alert').filter({ hasText: 'Пароли не совпадают' }).waitFor();
        check(await change.isDisabled(), 'a differing repeat can be set');
        await dialog.getByLabel('Повторите пароль').fill('новый пароль 2');
        await page.screenshot({ path: join(outDir, 'change-password.png') });

        // Five wrong passwords: each is told, the dialog stays with its fields, and the guard's delay begins.
        for (let n = 0; n < 5; n++) {
          await dialog.getByLabel('Текущий пароль').fill(`неверный ${n}`);
          await change.click();
          await dialog.getByRole('alert').filter({ hasText: 'Пароль не подошёл' }).waitFor();
        }
        check((await dialog.getByLabel('Новый пароль').inputValue()) === 'новый пароль 2', 'the fields were emptied');
        // During the delay even the right password is refused, with the time left counting down.
        await dialog.getByLabel('Текущий пароль').fill('старый пароль 1');
        await change.click();
        await dialog.getByRole('alert').filter({ hasText: /^Попробуйте через (30|29) секунд/ }).waitFor();
        check(!(await dialog.innerText()).includes('Пароль не подошёл'), 'the delay is told as a wrong password');
        await page.screenshot({ path: join(outDir, 'change-password-try-later.png') });
        await page.clock.fastForward(5_000);
        await dialog.getByRole('alert').filter({ hasText: /^Попробуйте через 2[45] секунд/ }).waitFor();
        await page.clock.fastForward(30_000);
        await dialog.getByRole('alert').waitFor({ state: 'detached' });

        await change.click();
        await page.locator('.p-toast', { hasText: 'Пароль изменён · перешифровано 1 заметка' }).waitFor({ timeout: 15000 });
        await dialog.waitFor({ state: 'detached' });
        const checks = await page.evaluate(async () => {
          const c = globalThis.__pernokaDebug.controller;
          c.lockAll();
          return [await c.verifyVaultPassword('старый пароль 1'), await c.verifyVaultPassword('новый пароль 2')];
        });
        check(JSON.stringify(checks) === '["wrong","ok"]', `old and new password: ${checks}`);
        // Opened again, the dialog is empty.
        await page.getByRole('button', { name: 'Сменить пароль' }).click();
        check((await dialog.getByLabel('Текущий пароль').inputValue()) === '', 'the dialog kept the old password');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'the account page: signed out it leads to sign-in; signed in, the address, both consents as the service confirms them, deletion letter and sign-out',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const service = await startMakerService();
      const seed = ({ root }) => {
        const host = globalThis.__fakeHost;
        host.fs.addFile(`${root}/Идеи.md`, '# Идеи\n');
        host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, 'desktop.vaultPath.anna+notes@example.test': root, onboarded: true });
        const keyring = new Map();
        host.override('secret_get', (args) => keyring.get(String(args.name)) ?? null);
        host.override('secret_set', (args) => (keyring.set(String(args.name), String(args.value)), null));
        host.override('secret_delete', (args) => (keyring.delete(String(args.name)), null));
      };
      try {
        await withPage(env, { seed, seedArg: { root: MOVED } }, async ({ page, errors }) => {
          await routeToStandIn(page, service);
          await page.emulateMedia({ reducedMotion: 'reduce' });
          await page.setViewportSize({ width: 1100, height: 860 });
          await page.goto(`${env.baseUrl}/`);
          await until(() => controllerState(page), (s) => s.open && !s.booting, 'the vault did not open');
          await page.evaluate(() => globalThis.__pernokaDebug.controller.openSettings('account'));
          await page.getByText('Аккаунт не нужен для локальной работы').waitFor();
          await page.screenshot({ path: join(outDir, 'account-signed-out.png'), fullPage: true });
          await page.locator('.pa-page').getByRole('button', { name: 'Войти', exact: true }).click();
          await until(() => controllerState(page), (s) => s.route.name === 'signin', 'sign-in did not open');

          // The letter's link signs in and brings the user back to the account page.
          await page.getByLabel('Почта').fill('anna+notes@example.test');
          await page.getByRole('button', { name: 'Получить ссылку для входа' }).click();
          await page.getByText('Письмо ушло на anna+notes@example.test · проверьте почту').waitFor();
          const letter = service.lastLetter('anna+notes@example.test');
          await page.evaluate((link) => globalThis.__fakeHost.emit('pernoka://auth-callback', link), letter.appLink);
          await page.getByTestId('account-email').filter({ hasText: 'anna+notes@example.test' }).waitFor();
          const route = (await controllerState(page)).route;
          check(route.name === 'settings' && route.section === 'account', `after sign-in: ${JSON.stringify(route)}`);

          const marketing = page.getByRole('switch', { name: 'Хочу получать письма об обновлениях и предложениях' });
          const analytics = page.getByRole('switch', { name: 'Разрешить анонимную статистику использования' });
          check(!(await marketing.isChecked()) && !(await analytics.isChecked()), 'a consent is on before it was given');
          await flip(page, 'Хочу получать письма');
          await until(() => marketing.isChecked(), (on) => on, 'the marketing consent did not turn on');
          await flip(page, 'Разрешить анонимную статистику');
          await until(() => analytics.isChecked(), (on) => on, 'the analytics consent did not turn on');
          const user = service.user('anna+notes@example.test');
          check(user.marketingOptIn && user.analyticsOptIn, `the service has ${JSON.stringify(user)}`);
          // An answer that does not confirm leaves the switch as the service last said, with a toast.
          service.failNext('/auth/marketing-consent', { status: 500, body: { error: { code: 'server' } } });
          await flip(page, 'Хочу получать письма');
          await page.locator('.p-toast').first().waitFor();
          await until(() => marketing.isDisabled(), (busy) => !busy, 'the switch kept waiting');
          check(await marketing.isChecked(), 'an unconfirmed change shows as made');
          check(service.user('anna+notes@example.test').marketingOptIn, 'the service lost the consent');
          await page.screenshot({ path: join(outDir, 'account.png'), fullPage: true });

          await page.getByRole('button', { name: 'Удалить учётную запись' }).click();
          const mail = await until(
            () => page.evaluate(() => globalThis.__fakeHost.opened.map((o) => o.target)),
            (list) => list.length === 1,
            'the deletion letter was not opened',
          );
          check(
            mail[0] === 'mailto:legal@pernoka.ru?subject=%D0%A3%D0%B4%D0%B0%D0%BB%D0%B8%D1%82%D1%8C%20%D1%83%D1%87%D1%91%D1%82%D0%BD%D1%83%D1%8E%20%D0%B7%D0%B0%D0%BF%D0%B8%D1%81%D1%8C%20%D0%9F%D0%95%D0%A0%D0%9D%D0%9E%D0%9A%D0%90&body=' +
              encodeURIComponent('Прошу удалить мою учётную запись ПЕРНОКА: anna+notes@example.test'),
            `opened ${mail[0]}`,
          );

          // Sign-out asks first; cancelled, nothing changes.
          await page.getByRole('button', { name: 'Выйти', exact: true }).click();
          const confirm = page.getByRole('dialog', { name: 'Выйти' });
          await confirm.getByText('Выйти из аккаунта? Локальные заметки останутся на устройстве.').waitFor();
          await page.screenshot({ path: join(outDir, 'account-sign-out.png') });
          await confirm.getByRole('button', { name: 'Отмена' }).click();
          await confirm.waitFor({ state: 'detached' });
          check((await page.evaluate(() => globalThis.__pernokaDebug.controller.getState().account)) !== null, 'cancelling signed out');
          await page.getByRole('button', { name: 'Выйти', exact: true }).click();
          await confirm.getByRole('button', { name: 'Выйти' }).click();
          await until(() => page.evaluate(() => globalThis.__pernokaDebug.controller.getState().account), (a) => a === null, 'still signed in');
          await until(() => Promise.resolve(service.requestsTo('/auth/logout').length), (n) => n === 1, 'the service was not told');
          check(errors.filter((e) => !/status of 500/.test(e)).length === 0, errors.join('\n'));
        });
      } finally {
        await service.stop();
        service.tls.remove();
      }
    },
  },
];
