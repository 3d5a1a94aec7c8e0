// The host adapters in Chromium over the fake host: the real fetch transport and the host's way of
// delivering events into the page.
import { check, withPage } from './harness.mjs';

const adaptersPage = (env) => `${env.baseUrl}/__test/host-adapters.html`;

export const tests = [
  {
    name: 'preferences travel as JSON and their changes come back as events',
    async run(env) {
      await withPage(
        env,
        { seed: () => globalThis.__fakeHost.stores.seed('prefs.json', { locale: null }) },
        async ({ page, errors }) => {
          await page.goto(adaptersPage(env));
          const seen = await page.evaluate(async () => {
            const { DesktopPrefs } = globalThis.__pernokaHost;
            const prefs = new DesktopPrefs();
            const changes = [];
            const stop = prefs.subscribe('panes', (...args) => changes.push(args));
            const stored = await prefs.get('locale', 'ru');
            await new Promise((done) => setTimeout(done, 20));
            await prefs.set('panes', { library: 240 });
            await prefs.remove('panes');
            await new Promise((done) => setTimeout(done, 20));
            stop();
            return { stored, changes, file: globalThis.__fakeHost.stores.contents('prefs.json') };
          });
          check(seen.stored === null, `a stored null read as ${JSON.stringify(seen.stored)}`);
          check(JSON.stringify(seen.changes) === JSON.stringify([[{ library: 240 }], []]), `changes: ${JSON.stringify(seen.changes)}`);
          check(JSON.stringify(seen.file) === JSON.stringify({ locale: null }), `file: ${JSON.stringify(seen.file)}`);
          check(errors.length === 0, errors.join('\n'));
        },
      );
    },
  },
  {
    name: 'files opened before the page listens reach it once it does',
    async run(env) {
      await withPage(
        env,
        { seed: () => globalThis.__fakeHost.openFiles({ '/home/user/Входящие/заметка.md': '# Привет' }) },
        async ({ page, errors }) => {
          await page.goto(adaptersPage(env));
          const got = await page.evaluate(async () => {
            const { onOpenFile, readOpenedFile } = globalThis.__pernokaHost;
            const paths = await new Promise((done) => onOpenFile(done));
            const bytes = await readOpenedFile(paths[0]);
            return { paths, text: new TextDecoder().decode(bytes) };
          });
          check(JSON.stringify(got) === JSON.stringify({ paths: ['/home/user/Входящие/заметка.md'], text: '# Привет' }), JSON.stringify(got));
          check(errors.length === 0, errors.join('\n'));
        },
      );
    },
  },
  {
    name: 'raw commands carry non-ASCII names through real request headers',
    async run(env) {
      await withPage(env, {}, async ({ page, errors }) => {
        await page.goto(adaptersPage(env));
        const saved = await page.evaluate(async () => {
          const { saveFile } = globalThis.__pernokaHost;
          const answer = await saveFile('Отчёт за май.pdf', new Uint8Array([37, 80, 68, 70]));
          const file = globalThis.__fakeHost.savedFiles[0];
          return { answer, name: file.name, bytes: Array.from(file.data) };
        });
        check(JSON.stringify(saved) === JSON.stringify({ answer: true, name: 'Отчёт за май.pdf', bytes: [37, 80, 68, 70] }), JSON.stringify(saved));
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'a global hotkey press reaches the handler registered for it',
    async run(env) {
      await withPage(env, {}, async ({ page, errors }) => {
        await page.goto(adaptersPage(env));
        const pressed = await page.evaluate(async () => {
          const { GlobalHotkeyManager } = globalThis.__pernokaHost;
          const hotkeys = new GlobalHotkeyManager();
          const presses = [];
          await hotkeys.register('Ctrl+Alt+N', (accelerator) => presses.push(accelerator));
          await new Promise((done) => setTimeout(done, 20));
          globalThis.__fakeHost.emit('pernoka://global-hotkey', 'Ctrl+Alt+N');
          await new Promise((done) => setTimeout(done, 20));
          return { presses, registered: [...globalThis.__fakeHost.hotkeys] };
        });
        check(JSON.stringify(pressed) === JSON.stringify({ presses: ['Ctrl+Alt+N'], registered: ['Ctrl+Alt+N'] }), JSON.stringify(pressed));
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
];
