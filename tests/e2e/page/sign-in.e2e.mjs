// The sign-in screen in Chromium against the fake host, its requests to the maker's service carried
// to the stand-in service over https: onboarding's cloud card leads to it; a letter sent, the 60 s
// resend pause under the page's fake clock, the "already sent" stage of a second letter, a dead
// link's stage, and the letter's link completing the sign-in. Screenshots go to test-results/sign-in.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { startMakerService } from '../../lib/maker-service.mjs';
import { check, repo, withPage } from './harness.mjs';

const FOLDER = '/home/user/Заметки';
const SERVICE = 'https://pernoka.tovlo.ru';
const outDir = join(repo, 'test-results/sign-in');

/** An empty profile with a folder the dialog may answer, and a keyring for the session. */
function seed({ folder }) {
  const host = globalThis.__fakeHost;
  host.fs.addDir(folder);
  const keyring = new Map();
  globalThis.__keyring = keyring;
  host.override('secret_get', (args) => keyring.get(String(args.name)) ?? null);
  host.override('secret_set', (args) => (keyring.set(String(args.name), String(args.value)), null));
  host.override('secret_delete', (args) => (keyring.delete(String(args.name)), null));
}

/** The page's requests to the maker's service go to the stand-in instead. */
async function routeToStandIn(page, service) {
  await page.route(`${SERVICE}/**`, async (route) => {
    const request = route.request();
    const target = request.url().replace(SERVICE, service.origin);
    const answer = await service.fetch(target, {
      method: request.method(),
      headers: request.headers(),
      body: request.postData() ?? undefined,
    });
    await route.fulfill({
      status: answer.status,
      headers: Object.fromEntries(answer.headers),
      body: Buffer.from(await answer.arrayBuffer()),
    });
  });
}

/** Console errors but the browser's own notes of the refusals this test asks for (429, 400). */
const unexpected = (errors) => errors.filter((line) => !/Failed to load resource: the server responded with a status of (429|400)/.test(line));

const shot = (page, name) => page.screenshot({ path: join(outDir, `${name}.png`) });
const state = (page) => page.evaluate(() => globalThis.__pernokaDebug.controller.getState());
const announce = (page, link) => page.evaluate((text) => globalThis.__fakeHost.emit('pernoka://auth-callback', text), link);

async function toSignIn(env, page) {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width: 1000, height: 900 });
  await page.clock.install();
  await page.goto(`${env.baseUrl}/`);
  await page.waitForFunction(() => globalThis.__pernokaDebug && !globalThis.__pernokaDebug.controller.getState().booting);
  await page.evaluate(() => document.fonts.ready);
  await page.getByRole('button', { name: 'Начать' }).click();
  await page.getByRole('button', { name: /Облако Пернок/ }).click();
  await page.evaluate((folder) => globalThis.__fakeHost.dialogAnswers.push(folder), FOLDER);
  await page.getByRole('button', { name: 'Выбрать папку' }).click();
  await page.getByRole('heading', { name: 'Аккаунт нужен только для облака' }).waitFor();
}

/** Stops the page's clock where it is now; from then on time moves only by `runFor`. */
async function pauseClock(page) {
  const now = await page.evaluate(() => Date.now());
  await page.clock.pauseAt(now + 10);
}

const resendButton = (page) => page.getByRole('button', { name: /^Отправить снова/ });
const resendLabel = (page) => resendButton(page).locator('.p-btn__face').first().textContent();

/** Moves the page's clock on second by second, each tick drawn before the next one is due. */
async function secondsPass(page, seconds, label) {
  for (let left = seconds; left > 0; left--) {
    await page.clock.runFor(1_000);
    const expected = label(left - 1);
    await page.waitForFunction(
      (text) => [...document.querySelectorAll('.p-btn__face')].some((face) => face.textContent === text),
      expected,
    );
  }
}

export const tests = [
  {
    name: 'the cloud card leads to sign-in; a letter, its 60 s resend pause, a second letter already sent, a dead link, and the letter completing the sign-in',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const service = await startMakerService();
      try {
        await withPage(env, { seed, seedArg: { folder: FOLDER } }, async ({ page, errors }) => {
          await routeToStandIn(page, service);
          await toSignIn(env, page);
          await page.getByRole('button', { name: 'Войти с Яндекс ID' }).waitFor();
          check((await page.getByText('или по почте').count()) === 1, 'the divider shows');
          await shot(page, 'form');

          const send = page.getByRole('button', { name: 'Получить ссылку для входа' });
          check(await send.isDisabled(), 'no "@" yet: the letter button is disabled');
          await page.getByLabel('Почта').fill('Anna@Example.test');
          await page.getByText('Хочу получать письма об обновлениях и предложениях').click();
          await send.click();
          await page.getByText('Письмо ушло на Anna@Example.test · проверьте почту').waitFor();
          await pauseClock(page);
          const letter = service.lastLetter('anna@example.test');
          check(letter !== null && service.requestsTo('/auth/magic-link')[0].body.marketingOptIn === true, 'the letter went with the consent');
          check((await resendLabel(page)) === 'Отправить снова через 60 с', `resend: ${await resendLabel(page)}`);
          check(await resendButton(page).isDisabled(), 'resend disabled during the pause');
          await shot(page, 'sent');

          await secondsPass(page, 60, (left) => (left > 0 ? `Отправить снова через ${left} с` : 'Отправить снова'));
          check(!(await resendButton(page).isDisabled()), 'resend enabled after 60 s');

          // The stand-in's own pause has not passed: the second letter is refused as too soon.
          await page.clock.resume();
          await resendButton(page).click();
          await page.getByText('Письмо на Anna@Example.test уже отправлено — откройте его на том устройстве, откуда просили').waitFor();
          check((await state(page)).authError === null, 'no error text for a letter already sent');
          await shot(page, 'recent');

          // A link the service no longer takes, while the sign-in is pending.
          await announce(page, 'pernoka://auth?token=ml-not-a-letter');
          await page.getByRole('button', { name: 'Прислать новую' }).waitFor();
          check((await page.getByText('Ссылка больше не действует. Прислать новую?').count()) === 1, 'the dead link said once');
          await shot(page, 'expired');

          // The letter's own link completes the sign-in: the new owner has no folder yet.
          await announce(page, letter.appLink);
          await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().route.name === 'onboarding');
          const after = await state(page);
          check(after.account?.email === 'anna@example.test' && JSON.stringify(after.route) === '{"name":"onboarding","step":2}', `after: ${JSON.stringify([after.account, after.route])}`);
          const stored = await page.evaluate(() => globalThis.__keyring.get('auth.session') ?? null);
          check(stored !== null && JSON.parse(stored).email === 'anna@example.test', 'the session is in the keyring');
          const prefs = await page.evaluate(() => globalThis.__fakeHost.stores.contents('prefs.json'));
          check(!JSON.stringify(prefs).includes(JSON.parse(stored).accessToken), 'no token in prefs.json');
          await shot(page, 'signed-in');
          check(unexpected(errors).length === 0, unexpected(errors).join('\n'));
        });
      } finally {
        await service.stop();
        service.tls.remove();
      }
    },
  },
  {
    name: "the letter's link opened with no network says so in the sign-in's own words, not as a failed sync",
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const service = await startMakerService();
      try {
        await withPage(env, { seed, seedArg: { folder: FOLDER } }, async ({ page, errors }) => {
          await routeToStandIn(page, service);
          await toSignIn(env, page);
          await page.getByLabel('Почта').fill('anna@example.test');
          await page.getByRole('button', { name: 'Получить ссылку для входа' }).click();
          await page.getByText('Письмо ушло на anna@example.test · проверьте почту').waitFor();
          const letter = service.lastLetter('anna@example.test');
          // The network goes before the letter's link comes back: the service gives no answer at all.
          await page.unroute(`${SERVICE}/**`);
          await page.route(`${SERVICE}/**`, (route) => route.abort('internetdisconnected'));
          await announce(page, letter.appLink);
          await page.getByText('Нет связи с сервисом — проверьте интернет и попробуйте войти ещё раз').waitFor();
          check((await page.getByText('Не удалось синхронизировать').count()) === 0, 'no sync text on the sign-in screen');
          const after = await state(page);
          check(after.route.name === 'signin' && after.account === null && !after.authBusy, `after: ${JSON.stringify([after.route, after.account])}`);
          await shot(page, 'no-network');
          const unexpectedHere = unexpected(errors).filter((line) => !/ERR_INTERNET_DISCONNECTED/.test(line));
          check(unexpectedHere.length === 0, unexpectedHere.join('\n'));
        });
      } finally {
        await service.stop();
        service.tls.remove();
      }
    },
  },
  {
    name: "the maker's sign-in offered: one button opening the browser on the service's page",
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const service = await startMakerService({ switches: { methods: { yandex: true, tovelo: true } } });
      try {
        await withPage(env, { seed, seedArg: { folder: FOLDER } }, async ({ page, errors }) => {
          await routeToStandIn(page, service);
          await toSignIn(env, page);
          const maker = page.getByRole('button', { name: 'Войти через ТОВЕЛО' });
          await maker.waitFor();
          check((await page.getByLabel('Почта').count()) === 0 && (await page.getByRole('button', { name: 'Войти с Яндекс ID' }).count()) === 0, 'only the maker button');
          await shot(page, 'maker-only');
          await maker.click();
          await page.waitForFunction(() => globalThis.__fakeHost.opened.length > 0);
          const url = await page.evaluate(() => globalThis.__fakeHost.opened[0].target);
          check(url.startsWith(`${SERVICE}/api/v1/auth/tovelo?device_id=dev-`) && url.includes('&marketing=0&nonce='), `opened ${url}`);
          // Escape leaves the screen as its back button does.
          await page.keyboard.press('Escape');
          await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().route.name === 'list');
          check(errors.length === 0, errors.join('\n'));
        });
      } finally {
        await service.stop();
        service.tls.remove();
      }
    },
  },
];
