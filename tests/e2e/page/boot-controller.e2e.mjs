// The built page in Chromium against the fake host: it boots, reports ready, restores the stored
// vault through the host, and a note made through the controller reaches its file and the change queue.
import { join } from 'node:path';
import { check, repo, vaultOpened, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';

export const tests = [
  {
    name: 'the page restores the stored vault and writes a new note and its queued change',
    async run(env) {
      await withPage(
        env,
        {
          seed: (root) => {
            const host = globalThis.__fakeHost;
            host.fs.addDir(`${root}/Входящие`);
            host.fs.addFile(`${root}/Входящие/План.md`, '# План\n\nкупить хлеб');
            host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
          },
          seedArg: ROOT,
        },
        async ({ page, errors }) => {
          await page.goto(`${env.baseUrl}/`);
          await page.waitForFunction(() => globalThis.__fakeHost.shellReadyCount > 0, null, { timeout: 10000 });
          await vaultOpened(page);
          const booted = await page.evaluate(() => {
            const state = globalThis.__pernokaDebug.controller.getState();
            return { route: state.route, notes: state.notes.map((note) => note.path), root: globalThis.__fakeHost.vaultRoot };
          });
          check(JSON.stringify(booted.route) === '{"name":"list"}', `route: ${JSON.stringify(booted.route)}`);
          check(JSON.stringify(booted.notes) === '["Входящие/План.md"]', `notes: ${JSON.stringify(booted.notes)}`);
          check(booted.root === ROOT, `vault root: ${booted.root}`);

          const written = await page.evaluate(async (root) => {
            const controller = globalThis.__pernokaDebug.controller;
            const path = await controller.createNote('Входящие', 'Проверка');
            await controller.save(path, '# Проверка\n\nзаписано из браузера');
            await controller.settleWrites();
            const fs = globalThis.__fakeHost.fs;
            return {
              path,
              note: fs.textAt(`${root}/${path}`),
              queue: JSON.parse(fs.textAt(`${root}/.pernoka/sync-queue.json`) ?? 'null'),
              syncError: controller.getState().syncError,
            };
          }, ROOT);
          check(written.path === 'Входящие/Проверка.md', `path: ${written.path}`);
          check(written.note?.includes('записано из браузера'), `note file: ${written.note}`);
          check(
            written.queue?.version === 1 && written.queue.changes.some((c) => c.path === written.path && c.kind === 'put'),
            `queue: ${JSON.stringify(written.queue)}`,
          );
          check(written.syncError === null, `sync error: ${written.syncError}`);
          await page.setViewportSize({ width: 1280, height: 832 });
          await page.screenshot({ path: join(repo, 'test-results', 'boot-controller.png') });
          check(errors.length === 0, errors.join('\n'));
        },
      );
    },
  },
  {
    name: 'a first start lands on onboarding, with the tray and the default hotkey 200 ms after rendering',
    async run(env) {
      await withPage(env, {}, async ({ page, errors }) => {
        await page.goto(`${env.baseUrl}/`);
        await page.waitForFunction(() => globalThis.__fakeHost.tray !== null, null, { timeout: 10000 });
        const state = await page.evaluate(() => ({
          ready: globalThis.__fakeHost.shellReadyCount,
          tray: globalThis.__fakeHost.tray,
          hotkeys: [...globalThis.__fakeHost.hotkeys],
          route: globalThis.__pernokaDebug.controller.getState().route,
          flush: typeof window.__pernokaFlush,
        }));
        check(state.ready === 1, `shell_ready ${state.ready} times`);
        check(state.tray.quit === 'Выйти' && state.tray.tooltip === 'ПЕРНОКА', `tray: ${JSON.stringify(state.tray)}`);
        check(JSON.stringify(state.hotkeys) === '["Ctrl+Alt+N"]', `hotkeys: ${JSON.stringify(state.hotkeys)}`);
        check(JSON.stringify(state.route) === '{"name":"onboarding","step":1}', `route: ${JSON.stringify(state.route)}`);
        check(state.flush === 'function', 'no __pernokaFlush');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
];
