// The feedback screen and the prompt bar in Chromium against the fake host, the page's requests to the
// maker's service carried to the stand-in over https: the form's empty-text line, the facts with their
// switches, a screenshot attached (and a file that is no image refused), the queued, sent and refused
// done views, the queue in its own store file, and the prompt bar's action and dismissal.
// Screenshots go to test-results/feedback.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { startMakerService } from '../../lib/maker-service.mjs';
import { check, repo, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const SERVICE = 'https://pernoka.tovlo.ru';
const outDir = join(repo, 'test-results/feedback');
function seed({ root }) {
  const host = globalThis.__fakeHost;
  host.fs.addFile(`${root}/Идеи.md`, '# Идеи\n\nтихая комната для мыслей');
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
}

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

const shot = (page, name) => page.screenshot({ path: join(outDir, `${name}.png`) });
const state = (page) => page.evaluate(() => globalThis.__pernokaDebug.controller.getState());
const storeFile = (page, name) => page.evaluate((file) => globalThis.__fakeHost.stores.contents(file), name);
/** The browser's own notes of the refusals this test asks for. */
const unexpected = (errors) => errors.filter((line) => !/Failed to load resource: the server responded with a status of (503|400)/.test(line));

async function booted(env, page, service) {
  await routeToStandIn(page, service);
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width: 1300, height: 900 });
  await page.goto(`${env.baseUrl}/`);
  await page.waitForFunction(() => globalThis.__pernokaDebug && !globalThis.__pernokaDebug.controller.getState().booting);
  await page.evaluate(() => document.fonts.ready);
}

async function openForm(page) {
  await page.getByRole('button', { name: 'Рассказать о проблеме' }).click();
  await page.getByRole('heading', { name: 'Рассказать о проблеме' }).waitFor();
  await page.getByText('Версия приложения').waitFor();
}

const submit = (page) => page.getByRole('button', { name: 'Отправить' }).click();

export const tests = [
  {
    name: 'the form: the empty-text line, facts switched off, a screenshot, then the queued, sent and refused views',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const service = await startMakerService();
      try {
        await withPage(env, { seed, seedArg: { root: ROOT } }, async ({ page, errors }) => {
          await booted(env, page, service);
          await openForm(page);
          await shot(page, 'form');
          // The fact names the system the host runs on (the fake host answers Linux), not the page's family of hosts.
          const values = await page.locator('.pa-feedback__value').allTextContents();
          check(values.includes('linux') && !values.includes('windows'), `facts: ${values.join(' | ')}`);

          await page.getByLabel('Что произошло').fill('   ');
          await submit(page);
          await page.getByText('Напишите хоть пару слов — иначе нам не с чем работать').waitFor();
          check(service.requestsTo('/feedback').length === 0, 'blanks send nothing');
          await shot(page, 'form-empty-text');
          await page.getByLabel('Что произошло').fill('После смены папки список остался пустым');
          check((await page.getByText('Напишите хоть пару слов').count()) === 0, 'typing hides the line');

          await page.getByRole('radio', { name: /Неудобно/ }).check({ force: true });
          await page.getByRole('checkbox', { name: 'Платформа' }).uncheck({ force: true });
          await page.getByRole('checkbox', { name: 'Дней с установки' }).uncheck({ force: true });
          check((await page.getByText('Платформа').count()) === 1, 'an unticked fact stays listed');

          await page.getByRole('switch', { name: 'Приложить снимок экрана' }).check({ force: true });
          await page.locator('.pa-feedback__pick input[type=file]').setInputFiles({ name: 'broken.png', mimeType: 'image/png', buffer: Buffer.from('no image') });
          await page.getByText('Не удалось прочитать изображение').waitFor();
          check((await page.locator('.pa-feedback__preview').count()) === 0, 'no screenshot from a broken file');
          // A screenshot of the page itself is the picture attached.
          const png = await page.screenshot({ clip: { x: 0, y: 0, width: 400, height: 300 } });
          await page.locator('.pa-feedback__pick input[type=file]').setInputFiles({ name: 'shot.png', mimeType: 'image/png', buffer: png });
          await page.getByRole('img', { name: 'Снимок приложен' }).waitFor();
          await page.getByRole('button', { name: 'Отправить' }).scrollIntoViewIfNeeded();
          await shot(page, 'form-filled');

          service.failNext('/feedback', { status: 503 });
          await submit(page);
          await page.getByRole('heading', { name: 'Отправим, когда появится сеть' }).waitFor();
          await shot(page, 'queued');
          const queue = (await storeFile(page, 'feedback-queue.json'))['feedback.queue'];
          check(Array.isArray(queue) && queue.length === 1, `queue: ${JSON.stringify(queue)?.slice(0, 200)}`);
          const report = queue[0];
          check(report.kind === 'awkward' && report.entry === 'menu' && !('context' in report), `report ${JSON.stringify({ ...report, screenshot: undefined })}`);
          check(report.screenshot.startsWith('data:image/png;base64,'), 'the screenshot went with it');
          check(!('platform' in report.diagnostics) && !('daysSinceInstall' in report.diagnostics) && report.diagnostics.version !== undefined, 'unticked facts left out');
          check(!('feedback.queue' in (await storeFile(page, 'prefs.json'))), 'no queue in prefs.json');

          await page.getByRole('button', { name: 'Готово' }).click();
          await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().route.name === 'list');
          await page.evaluate(() => globalThis.__pernokaDebug.controller.setOnline(true));
          await page.waitForFunction(() => globalThis.__fakeHost.stores.contents('feedback-queue.json')['feedback.queue'].length === 0);
          check(service.feedback.length === 1 && service.feedback[0].id === report.id, 'the queued report went out once online');

          await openForm(page);
          await page.getByLabel('Что произошло').fill('Кнопка не нажимается');
          await page.getByRole('switch', { name: 'Приложить снимок экрана' }).check({ force: true });
          await page.locator('.pa-feedback__pick input[type=file]').setInputFiles({ name: 'shot.png', mimeType: 'image/png', buffer: png });
          await page.getByRole('img', { name: 'Снимок приложен' }).waitFor();
          await page.getByRole('switch', { name: 'Приложить снимок экрана' }).uncheck({ force: true });
          await submit(page);
          await page.getByRole('heading', { name: 'Спасибо — получили' }).waitFor();
          await shot(page, 'sent');
          check(service.feedback.length === 2 && !('screenshot' in service.feedback[1]), 'switched off, the screenshot stays home');
          check(service.feedback[1].diagnostics.platform === 'linux', `platform ${service.feedback[1].diagnostics.platform}`);
          await page.keyboard.press('Escape');
          await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().route.name === 'list');

          await openForm(page);
          await page.getByLabel('Что произошло').fill('Ещё одно');
          service.failNext('/feedback', { status: 400, body: { error: { code: 'invalid_request' } } });
          await submit(page);
          await page.getByRole('heading', { name: 'Сервис не принял обращение' }).waitFor();
          await shot(page, 'refused');
          const files = await storeFile(page, 'feedback-queue.json');
          check(files['feedback.queue'].length === 0 && files['feedback.refused'].length === 1, 'a refused report is set aside, not queued');
          check(unexpected(errors).length === 0, unexpected(errors).join('\n'));
        });
      } finally {
        await service.stop();
        service.tls.remove();
      }
    },
  },
  {
    name: 'the prompt bar: its action opens the form with the prompt, "not now" hides it and pauses prompts',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const service = await startMakerService();
      try {
        await withPage(env, { seed, seedArg: { root: ROOT } }, async ({ page, errors }) => {
          await booted(env, page, service);
          const offer = (entry, context) => page.evaluate(([e, c]) => globalThis.__pernokaDebug.controller.offerFeedback(e, c), [entry, context]);
          check((await offer('error', { errorCode: 'SYNC_FAILED', lastAction: 'sync' })) === true, 'the first offer shows');
          const bar = page.getByRole('status').filter({ hasText: 'Что-то пошло не так. Рассказать, как это выглядело?' });
          await bar.waitFor();
          await shot(page, 'prompt-bar');
          await bar.getByRole('button', { name: 'Рассказать' }).click();
          await page.getByRole('heading', { name: 'Рассказать о проблеме' }).waitFor();
          const route = (await state(page)).route;
          check(route.entry === 'error' && route.context?.errorCode === 'SYNC_FAILED', `route ${JSON.stringify(route)}`);
          check((await state(page)).feedbackPrompt === null, 'opening the form hides the prompt');
          await page.getByLabel('Что произошло').fill('Синхронизация упала');
          await submit(page);
          await page.getByRole('heading', { name: 'Спасибо — получили' }).waitFor();
          check(service.feedback[0].entry === 'error' && service.feedback[0].context.lastAction === 'sync', 'the report carries the prompt');
          await page.getByRole('button', { name: 'Назад' }).click();
          check((await offer('slow_op', { durationMs: 12000.4 })) === false, 'a second offer within a day does not show');

          // The day's pause over (the stored prompt time gone).
          await page.evaluate(() => globalThis.__pernokaDebug.controller.host.prefs.remove('feedback.promptedAt'));
          check((await offer('sync_conflict', { conflict: 'both-kept', lastAction: 'sync' })) === true, 'an offer once the pause is over');
          const conflict = page.getByRole('status').filter({ hasText: 'Заметка разошлась на двух устройствах' });
          await conflict.waitFor();
          await conflict.getByRole('button', { name: 'Не сейчас' }).click();
          await conflict.waitFor({ state: 'detached' });
          await page.waitForFunction(() => typeof globalThis.__fakeHost.stores.contents('prefs.json')['feedback.dismissedAt'] === 'number');
          await page.evaluate(() => globalThis.__pernokaDebug.controller.host.prefs.remove('feedback.promptedAt'));
          check((await offer('error')) === false, 'a dismissal pauses prompts');
          await shot(page, 'prompt-dismissed');
          check(errors.length === 0, errors.join('\n'));
        });
      } finally {
        await service.stop();
        service.tls.remove();
      }
    },
  },
];
