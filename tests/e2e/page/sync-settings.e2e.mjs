// The sync part of the storage page in Chromium against the fake host, each target's requests carried
// to a stand-in: Apache mod_dav for WebDAV, the Yandex Disk stand-in, and the maker's service with its
// vault. Every target is chosen from its card (a copy in another folder through the host's second
// root, WebDAV with its form's errors and a refused login, Yandex Disk with its token, the cloud
// signed out and signed in, then this device only), and the page's status and the sync indicator
// show each state: not connected, synced, syncing, error and offline. Screenshots go to
// test-results/sync-settings.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { DAV_PASSWORD, DAV_USER, serverFile, startApache } from '../../../packages/app/test/sync/dav-servers.mjs';
import { YandexStandIn } from '../../../packages/app/test/sync/yandex-stand-in.mjs';
import { startMakerService } from '../../lib/maker-service.mjs';
import { installVaultRoutes, vaultOf } from '../../lib/maker-vault.mjs';
import { check, repo, vaultOpened, withPage } from './harness.mjs';

const FOLDER = '/home/user/Заметки';
const COPY = '/home/user/Копия';
const DAV = 'https://dav.test';
const YANDEX_REST = 'https://cloud-api.yandex.net';
const YANDEX_LINKS = 'https://downloader.disk.test';
const YANDEX_DAV = 'https://webdav.yandex.ru';
const SERVICE = 'https://pernoka.tovlo.ru';
const EMAIL = 'vera@example.test';
const outDir = join(repo, 'test-results/sync-settings');

/** A vault of two notes, a folder for the copy, a keyring, and the CORS allow-list recorded. */
function seed({ folder, copy, prefs, session }) {
  const host = globalThis.__fakeHost;
  host.fs.addDir(folder);
  host.fs.addDir(`${folder}/Вложенная`);
  host.fs.addDir(copy);
  host.fs.addFile(`${folder}/Идеи.md`, '# Идеи\n\nтихая комната для мыслей');
  host.fs.addFile(`${folder}/План.md`, '# План\n\nпо пунктам');
  host.stores.seed('prefs.json', prefs);
  const keyring = new Map(session === null ? [] : [['auth.session', JSON.stringify(session)]]);
  globalThis.__keyring = keyring;
  globalThis.__allowed = [];
  host.override('secret_get', (args) => keyring.get(String(args.name)) ?? null);
  host.override('secret_set', (args) => (keyring.set(String(args.name), String(args.value)), null));
  host.override('secret_delete', (args) => (keyring.delete(String(args.name)), null));
  host.override('cors_allow_origins', (args) => {
    globalThis.__allowed.push(args.origins);
    return args.origins.map((origin) => `${origin}/*`);
  });
}

const CORS = {
  'access-control-allow-origin': '*',
  'access-control-allow-methods': 'GET, PUT, DELETE, PROPFIND, MKCOL, MOVE, COPY, OPTIONS',
  'access-control-allow-headers': 'authorization, content-type, depth, if-match, if-none-match, destination, overwrite',
  'access-control-expose-headers': 'etag, last-modified, content-length',
};

/**
 * Carries the page's requests below `from` to `to` (the stand-in's own address), answering CORS as
 * a server the page may read; `gate.hold` (a promise) keeps answers back until it settles.
 */
async function forward(page, from, to, { fetcher = fetch, gate = {}, headers = CORS } = {}) {
  await page.route(`${from}/**`, async (route) => {
    const request = route.request();
    if (request.method() === 'OPTIONS') return route.fulfill({ status: 204, headers });
    if (gate.hold) await gate.hold;
    const sent = { ...request.headers() };
    delete sent.origin;
    delete sent.referer;
    const body = request.postDataBuffer();
    try {
      const answer = await fetcher(request.url().replace(from, to), {
        method: request.method(),
        headers: sent,
        body: body === null || body.length === 0 ? undefined : body,
      });
      await route.fulfill({
        status: answer.status,
        headers: { ...Object.fromEntries(answer.headers), ...headers },
        body: Buffer.from(await answer.arrayBuffer()),
      });
    } catch {
      await route.abort('connectionrefused');
    }
  });
}

const shot = (page, name) => page.screenshot({ path: join(outDir, `${name}.png`) });
const state = (page) => page.evaluate(() => {
  const s = globalThis.__pernokaDebug.controller.getState();
  return { route: s.route, backendId: s.backendId, backendChoice: s.backendChoice, sync: s.sync, syncError: s.syncError, online: s.online };
});
const fakeFile = (page, path) => page.evaluate((p) => {
  const bytes = globalThis.__fakeHost.fs.fileAt(p);
  return bytes === null ? null : new TextDecoder().decode(bytes);
}, path);

async function until(read, ok, what, ms = 8000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await read();
    if (ok(value)) return value;
    if (Date.now() > end) throw new Error(`${what}: ${JSON.stringify(value)}`);
    await new Promise((done) => setTimeout(done, 40));
  }
}

/** The page status text, the indicator's name and which card is current. */
async function shown(page) {
  return page.evaluate(() => {
    const head = document.querySelector('[data-testid="sync-status"] .pa-row-between');
    const dot = head?.querySelector('.p-sync-dot');
    const current = [...document.querySelectorAll('[role="radio"][aria-checked="true"]')].map((el) => el.closest('[data-testid]')?.getAttribute('data-testid'));
    return { text: head?.firstElementChild?.textContent ?? null, dot: dot?.className ?? null, current };
  });
}

/**
 * The sync indicator as the notes list shows it (the settings are a screen of their own): its name,
 * and a screenshot of the list with it; then back to the sync page, its forms closed.
 */
async function indicatorOnList(page, name) {
  await page.evaluate(() => globalThis.__pernokaDebug.controller.navigate({ name: 'list' }));
  const button = page.locator('.pa-sync-indicator').first();
  await button.waitFor();
  const label = await button.getAttribute('aria-label');
  await shot(page, name);
  await page.evaluate(() => globalThis.__pernokaDebug.controller.openSettings('sync'));
  await page.getByTestId('sync-status').waitFor();
  return label;
}

async function openSyncPage(env, page) {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width: 1100, height: 1000 });
  await page.goto(`${env.baseUrl}/`);
  await vaultOpened(page, 30000);
  await page.evaluate(() => document.fonts.ready);
  await page.evaluate(() => globalThis.__pernokaDebug.controller.openSettings('sync'));
  await page.getByTestId('sync-status').waitFor();
}

const card = (page, id) => page.getByTestId(`backend-${id}`).getByRole('radio');
const toastWith = (page, text) => page.locator('.p-toast', { hasText: text });

export const tests = [
  {
    name: 'each target chosen from its card: a folder copy, WebDAV with its errors, Yandex Disk, the cloud signed out, this device only; the indicator shows each state',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const dav = await startApache();
      const disk = await new YandexStandIn().start();
      const prefs = { 'desktop.vaultPath.local': FOLDER, onboarded: true };
      try {
        await withPage(env, { seed, seedArg: { folder: FOLDER, copy: COPY, prefs, session: null } }, async ({ page, errors }) => {
          const gate = {};
          await forward(page, DAV, new URL(dav.baseUrl).origin, { gate });
          await forward(page, YANDEX_REST, disk.restUrl);
          await forward(page, YANDEX_LINKS, disk.linksLoopback);
          await forward(page, YANDEX_DAV, disk.davUrl);
          await openSyncPage(env, page);

          // Nothing chosen: not connected, an offline dot, "sync now" changes nothing.
          let seen = await shown(page);
          check(seen.text === 'Синхронизация не подключена' && seen.dot === 'p-sync-dot', `at first: ${JSON.stringify(seen)}`);
          check(seen.current.length === 1 && seen.current[0] === 'backend-none', `the current card: ${seen.current}`);
          await page.getByRole('button', { name: 'Синхронизировать сейчас' }).click();
          await page.waitForTimeout(150);
          check((await state(page)).sync.lastSyncAt === null, 'a run started without a target');
          await shot(page, '1-not-connected');

          // A copy inside the vault is refused; a cancelled dialog changes nothing.
          await page.evaluate((p) => globalThis.__fakeHost.dialogAnswers.push(p), `${FOLDER}/Вложенная`);
          await card(page, 'local').click();
          await toastWith(page, 'Копия не может лежать в папке с заметками').waitFor();
          check((await state(page)).backendId === null, 'a copy inside the vault was attached');
          await card(page, 'local').click();
          await page.waitForTimeout(150);
          check((await state(page)).backendId === null, 'a cancelled dialog attached a copy');

          // A copy in another folder: the second root; the vault stays where it is.
          await page.evaluate((p) => globalThis.__fakeHost.dialogAnswers.push(p), COPY);
          await card(page, 'local').click();
          await until(() => fakeFile(page, `${COPY}/Идеи.md`), (text) => text === '# Идеи\n\nтихая комната для мыслей', 'the copy did not get the note');
          await toastWith(page, 'Выложено 2 · получено 0').waitFor();
          const root = await page.evaluate(() => globalThis.__fakeHost.vaultRoot);
          check(root === FOLDER, `the vault root moved to ${root}`);
          seen = await shown(page);
          check(seen.text === 'Синхронизировано' && seen.dot.includes('p-sync-dot--synced'), `after the copy: ${JSON.stringify(seen)}`);
          check(seen.current[0] === 'backend-local', `copy current: ${JSON.stringify(seen)}`);
          await page.locator('.p-toast').waitFor({ state: 'detached', timeout: 10_000 }).catch(() => undefined);
          await shot(page, '2-folder-copy');
          let indicator = await indicatorOnList(page, '2-indicator-synced');
          check(indicator === 'Состояние синхронизации: Синхронизировано', `the indicator after the copy: ${indicator}`);

          // WebDAV: no address, no connecting; a plain http address is the form's error.
          await card(page, 'webdav').click();
          const connect = page.getByTestId('backend-webdav').getByRole('button', { name: 'Подключить' });
          check(await connect.isDisabled(), 'connect is enabled without an address');
          await page.getByLabel('Адрес сервера').fill('http://dav.test/vault');
          await connect.click();
          await page.getByText('Адрес сервера начинается с https://').waitFor();
          check((await state(page)).backendId === 'local', 'a refused address detached the copy');
          await shot(page, '3-webdav-address-error');

          // A refused login: the run's error in the page's row, under the form, and in the indicator.
          await page.getByLabel('Адрес сервера').fill(`${DAV}/vault/`);
          await page.getByLabel('Логин').fill(DAV_USER);
          await page.getByLabel('Пароль', { exact: true }).fill('не тот');
          await connect.click();
          await until(() => state(page), (s) => s.backendId === 'webdav' && s.syncError !== null, 'the refused login did not fail the run');
          const allowed = await page.evaluate(() => globalThis.__allowed);
          check(JSON.stringify(allowed.at(-1)) === JSON.stringify([DAV]), `allowed origins: ${JSON.stringify(allowed)}`);
          seen = await shown(page);
          check(seen.text === 'Не удалось синхронизировать', `refused: ${JSON.stringify(seen)}`);
          const errorRow = page.getByTestId('sync-error');
          await errorRow.getByRole('button', { name: 'Повторить' }).waitFor();
          check((await page.getByTestId('backend-webdav').getByRole('alert').textContent()) === (await state(page)).syncError, 'the form does not show the run error');
          await shot(page, '4-webdav-refused');
          // The indicator's sheet holds the error and its retry.
          await page.evaluate(() => globalThis.__pernokaDebug.controller.navigate({ name: 'list' }));
          const dot = page.locator('.pa-sync-indicator').first();
          indicator = await dot.getAttribute('aria-label');
          check(indicator === 'Состояние синхронизации: Не удалось синхронизировать', `the indicator after the refusal: ${indicator}`);
          await dot.click();
          await page.getByRole('dialog').getByRole('button', { name: 'Повторить' }).waitFor();
          await shot(page, '4-indicator-error');
          await page.keyboard.press('Escape');
          await page.evaluate(() => globalThis.__pernokaDebug.controller.openSettings('sync'));
          await card(page, 'webdav').click();
          await page.getByLabel('Адрес сервера').fill(`${DAV}/vault/`);
          await page.getByLabel('Логин').fill(DAV_USER);

          // The right password: the notes on the server; a held answer shows "syncing" meanwhile.
          await page.getByLabel('Пароль', { exact: true }).fill(DAV_PASSWORD);
          let release;
          gate.hold = new Promise((done) => (release = done));
          await connect.click();
          await until(() => state(page), (s) => s.sync.state === 'syncing', 'the run never started');
          await shot(page, '5-syncing');
          indicator = await indicatorOnList(page, '5-indicator-syncing');
          check(indicator === 'Состояние синхронизации: Синхронизация', `the indicator while syncing: ${indicator}`);
          gate.hold = null;
          release();
          await until(() => state(page), (s) => s.syncError === null && s.sync.state === 'synced', 'the WebDAV run did not settle');
          check(serverFile(dav, 'Идеи.md') === '# Идеи\n\nтихая комната для мыслей', 'the note is not on the server');
          seen = await shown(page);
          check(seen.current[0] === 'backend-webdav' && seen.text === 'Синхронизировано', `webdav synced: ${JSON.stringify(seen)}`);

          // Offline: the page and the indicator say so; back online, a run goes out by itself.
          await page.context().setOffline(true);
          await until(() => shown(page), (s) => s.text === 'Оффлайн' && s.dot === 'p-sync-dot', 'offline not shown');
          await shot(page, '6-offline');
          indicator = await indicatorOnList(page, '6-indicator-offline');
          check(indicator === 'Состояние синхронизации: Оффлайн', `the indicator offline: ${indicator}`);
          const before = (await state(page)).sync.lastSyncAt;
          await page.context().setOffline(false);
          await until(() => state(page), (s) => s.online && s.sync.lastSyncAt !== before && s.sync.state === 'synced', 'no run after coming online');

          // Yandex Disk: a wrong token is the Disk's refusal; the right one syncs, and lives in the keyring only.
          disk.token = 'y0_right';
          await card(page, 'yandex').click();
          const yandexConnect = page.getByTestId('backend-yandex').getByRole('button', { name: 'Подключить' });
          await page.getByLabel('Токен доступа к Диску').fill('   ');
          check(await yandexConnect.isDisabled(), 'a blank token can be connected');
          await page.getByLabel('Токен доступа к Диску').fill('y0_wrong');
          await yandexConnect.click();
          await until(() => state(page), (s) => s.backendId === 'yandex' && s.syncError !== null, 'the wrong token did not fail');
          await page.getByTestId('backend-yandex').getByRole('alert').waitFor();
          await shot(page, '7-yandex-refused');
          await page.getByLabel('Токен доступа к Диску').fill('y0_right');
          await yandexConnect.click();
          await until(() => state(page), (s) => s.syncError === null && s.sync.state === 'synced', 'the Yandex run did not settle');
          check(disk.text('disk:/Приложения/ПЕРНОКА/План.md') === '# План\n\nпо пунктам', 'the note is not on the Disk');
          const kept = await page.evaluate(() => ({
            keyring: globalThis.__keyring.get('sync.yandexToken'),
            prefs: JSON.stringify(globalThis.__fakeHost.stores.contents('prefs.json')),
          }));
          check(JSON.parse(kept.keyring) === 'y0_right' && !kept.prefs.includes('y0_right'), `the token is kept as ${JSON.stringify(kept)}`);
          check((await shown(page)).current[0] === 'backend-yandex', 'Yandex Disk is not the current card');
          await shot(page, '8-yandex');

          // The cloud without an account: sign-in, which comes back here.
          await card(page, 'pernoka').click();
          await until(() => state(page), (s) => s.route.name === 'signin', 'the cloud card did not lead to sign-in');
          await page.evaluate(() => globalThis.__pernokaDebug.controller.back());
          await page.getByTestId('sync-status').waitFor();

          // This device only: detached, stored as such.
          await card(page, 'none').click();
          await until(() => state(page), (s) => s.backendId === null, 'this device only did not detach');
          seen = await shown(page);
          check(seen.text === 'Синхронизация не подключена' && seen.current[0] === 'backend-none', `back to this device: ${JSON.stringify(seen)}`);
          const stored = await page.evaluate(() => globalThis.__fakeHost.stores.contents('prefs.json')['sync.backend']);
          check(stored === 'none', `the stored choice is ${stored}`);

          const unexpected = errors.filter((line) => !/Failed to load resource|net::ERR_INTERNET_DISCONNECTED|net::ERR_FAILED/.test(line));
          check(unexpected.length === 0, `page errors: ${unexpected.join('\n')}`);
        });
      } finally {
        await dav.stop();
        await disk.stop();
      }
    },
  },
  {
    name: 'a WebDAV server and a folder copy chosen before a restart wait to be connected again: the page, the card and the indicator say so, and "sync now" opens the connect step',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const dav = await startApache();
      const webdav = { 'desktop.vaultPath.local': FOLDER, onboarded: true, 'sync.backend': 'webdav', 'sync.webdav': { url: `${DAV}/vault/`, user: DAV_USER } };
      const PASSWORD_AGAIN = 'Пароль WebDAV нужно ввести снова: после перезапуска программа его не хранит. До тех пор заметки не синхронизируются';
      const FOLDER_AGAIN = 'Папку для копии нужно выбрать снова: после перезапуска программа её не помнит. До тех пор заметки не синхронизируются';
      try {
        await withPage(env, { seed, seedArg: { folder: FOLDER, copy: COPY, prefs: webdav, session: null } }, async ({ page, errors }) => {
          await forward(page, DAV, new URL(dav.baseUrl).origin);
          await openSyncPage(env, page);
          let seen = await shown(page);
          check(seen.text === 'Нужно подключить снова' && seen.dot.includes('p-sync-dot--error'), `after the restart: ${JSON.stringify(seen)}`);
          const davCard = page.getByTestId('backend-webdav');
          check((await davCard.locator('.p-badge').textContent()) === 'подключить снова', 'the card does not say it waits');
          check((await davCard.locator('.pa-card__text').textContent()) === PASSWORD_AGAIN, 'the card does not say why');
          await shot(page, '10-webdav-waits');

          await page.getByRole('button', { name: 'Синхронизировать сейчас' }).click();
          const toast = toastWith(page, PASSWORD_AGAIN);
          await toast.waitFor();
          await shot(page, '10-webdav-waits-toast');
          await toast.getByRole('button', { name: 'Подключить' }).click();
          const password = page.getByLabel('Пароль', { exact: true });
          await password.waitFor();
          check((await page.getByLabel('Адрес сервера').inputValue()) === `${DAV}/vault/`, 'the address is not filled in');
          check((await page.getByLabel('Логин').inputValue()) === DAV_USER, 'the login is not filled in');
          check((await password.inputValue()) === '', 'a password was filled in');
          await until(() => page.evaluate(() => document.activeElement?.getAttribute('type')), (type) => type === 'password', 'the password field has no focus');
          await shot(page, '11-webdav-form-filled');

          await password.fill(DAV_PASSWORD);
          await davCard.getByRole('button', { name: 'Подключить' }).click();
          await until(() => state(page), (s) => s.backendId === 'webdav' && s.syncError === null && s.sync.state === 'synced', 'the WebDAV run did not settle');
          seen = await shown(page);
          check(seen.text === 'Синхронизировано', `connected again: ${JSON.stringify(seen)}`);
          const stored = await page.evaluate(() => JSON.stringify(globalThis.__fakeHost.stores.contents('prefs.json')));
          check(!stored.includes(DAV_PASSWORD), 'the password is stored');
          const unexpected = errors.filter((line) => !/Failed to load resource/.test(line));
          check(unexpected.length === 0, `page errors: ${unexpected.join('\n')}`);
        });

        const local = { 'desktop.vaultPath.local': FOLDER, onboarded: true, 'sync.backend': 'local' };
        await withPage(env, { seed, seedArg: { folder: FOLDER, copy: COPY, prefs: local, session: null } }, async ({ page, errors }) => {
          await openSyncPage(env, page);
          const label = await indicatorOnList(page, '12-indicator-waits');
          check(label === 'Состояние синхронизации: Нужно подключить снова', `the indicator after the restart: ${label}`);
          check((await page.getByTestId('backend-local').locator('.pa-card__text').textContent()) === FOLDER_AGAIN, 'the copy card does not say why');
          await page.evaluate((p) => globalThis.__fakeHost.dialogAnswers.push(p), COPY);
          await page.getByRole('button', { name: 'Синхронизировать сейчас' }).click();
          await toastWith(page, FOLDER_AGAIN).getByRole('button', { name: 'Подключить' }).click();
          await until(() => fakeFile(page, `${COPY}/План.md`), (text) => text === '# План\n\nпо пунктам', 'the copy did not get the note');
          await until(() => shown(page), (s) => s.text === 'Синхронизировано', 'the copy is not connected');
          const unexpected = errors.filter((line) => !/Failed to load resource/.test(line));
          check(unexpected.length === 0, `page errors: ${unexpected.join('\n')}`);
        });
      } finally {
        await dav.stop();
      }
    },
  },
  {
    name: 'a signed-in user is asked before the cloud is attached; its card syncs the vault to the account',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const service = await startMakerService();
      installVaultRoutes(service);
      const user = service.user(EMAIL);
      const deviceId = 'dev-sync-settings-0001';
      const issued = service.issue(user, deviceId);
      const session = {
        accessToken: issued.accessToken,
        refreshToken: issued.refreshToken,
        expiresAt: Date.now() + 3_600_000,
        userId: user.id,
        email: EMAIL,
        deviceId,
      };
      const prefs = { [`desktop.vaultPath.${EMAIL}`]: FOLDER, 'auth.deviceId': deviceId, onboarded: true };
      try {
        await withPage(env, { seed, seedArg: { folder: FOLDER, copy: COPY, prefs, session } }, async ({ page, errors }) => {
          await forward(page, SERVICE, service.origin, { fetcher: service.fetch.bind(service), headers: {} });
          await openSyncPage(env, page);
          await toastWith(page, 'Вы вошли в облако. Синхронизировать заметки с ним?').waitFor();
          check((await state(page)).backendId === null, 'the cloud was attached without asking');

          await card(page, 'pernoka').click();
          await until(() => state(page), (s) => s.backendId === 'pernoka' && s.sync.state === 'synced' && s.syncError === null, 'the cloud run did not settle');
          const files = [...vaultOf(user).files.keys()].sort();
          check(files.includes('Идеи.md') && files.includes('План.md'), `the account's vault holds ${files}`);
          const seen = await shown(page);
          check(seen.current[0] === 'backend-pernoka' && seen.text === 'Синхронизировано', `cloud current: ${JSON.stringify(seen)}`);
          await page.locator('.p-toast').waitFor({ state: 'detached', timeout: 10_000 }).catch(() => undefined);
          await shot(page, '9-cloud');
          const unexpected = errors.filter((line) => !/Failed to load resource/.test(line));
          check(unexpected.length === 0, `page errors: ${unexpected.join('\n')}`);
        });
      } finally {
        await service.stop();
        service.tls.remove();
      }
    },
  },
];
