// The real app when the web process under its window ends (a crash in the GL driver, say): the host
// loads the page again in the same window, the page boots, reopens its vault, and the rename
// journal rolls back the rename the end interrupted; nothing is written twice. A page that keeps
// ending gets the host's error dialog, which names the log. The web process is ended from outside,
// as a crash ends it; the driver drops a session whose page crashed, so the test opens a new one
// on the same running app.
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { App, homeWithVault, sleep } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';
import { webProcesses } from './lib/processes.mjs';
import { mainWindows, startWindowManager, until, x } from './lib/x11.mjs';

const results = join(dirname(fileURLToPath(import.meta.url)), '../../test-results');
const JOURNAL = join('.pernoka', 'rename.journal.json');
const LINKERS = 120;
const linkerText = (i, stem) => `# Ссылка ${i}\n\nсм. [[${stem}]]\n`;

/** Every note file of the vault (outside its service folder) with its text. */
function noteFiles(vault) {
  const out = {};
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) {
        if (entry.name !== '.pernoka') walk(path);
      } else if (entry.name.endsWith('.md')) out[relative(vault, path)] = readFileSync(path, 'utf8');
    }
  };
  walk(vault);
  return out;
}

/** The one web process of the app's window. */
async function theWebProcess(app, not = []) {
  return until(
    'the window has a web process of its own',
    () => {
      const live = webProcesses(app).filter((pid) => !not.includes(pid));
      return live.length === 1 ? live[0] : null;
    },
    20_000,
  );
}

/** Ends the window's web process as a crash does; answers its pid once it has gone. */
async function endWebProcess(app, pid) {
  process.kill(pid, 'SIGKILL');
  await until('the web process has gone', () => !webProcesses(app).includes(pid), 10_000);
  return pid;
}

/** After an end: a new web process, a new session on the same app, the vault open again. */
async function pageBack(app, ended) {
  await theWebProcess(app, ended);
  await app.reattach();
  await app.waitForVault(30_000);
}

const lines = (app, text) => app.output.split('\n').filter((line) => line.includes(text)).length;

test('a window whose web process ended loads its page again: the vault opens, the interrupted rename rolls back, and nothing is written twice', async () => {
  const files = { 'Старое.md': '# Старое\n\nтекст\n' };
  for (let i = 1; i <= LINKERS; i++) files[`Ссылки/Ссылка ${i}.md`] = linkerText(i, 'Старое');
  const { home, vault } = homeWithVault(files);
  const app = await App.launchAttached({ home });
  try {
    await app.waitForVault(30_000);
    await app.waitFor(() => document.querySelectorAll('.pa-row').length > 0);
    const windowId = await until('the main window is visible', async () => (await mainWindows())[0], 10_000);
    const first = await theWebProcess(app);

    // A save the page made before the end: its automatic rename to the new title comes 2 s later
    // and rewrites the link of every other note under the journal.
    const saved = await app.runAsync(async () => {
      const controller = window.__pernokaDebug.controller;
      await controller.save('Старое.md', '# Новое имя\n\nтекст, сохранённый до сбоя\n');
      await controller.settleWrites();
      return controller.getState().syncError;
    });
    assertEqual(saved, { value: null }, 'the save');
    assert(readFileSync(join(vault, 'Старое.md'), 'utf8').includes('текст, сохранённый до сбоя'), 'the saved text is on disk');

    // The web process ends while the rename is under way.
    const end = Date.now() + 15_000;
    while (!existsSync(join(vault, JOURNAL)) && Date.now() < end) await sleep(1);
    assert(existsSync(join(vault, JOURNAL)), 'the rename started');
    await endWebProcess(app, first);

    await pageBack(app, [first]);
    await app.waitFor(() => document.querySelectorAll('.pa-row').length > 0, 20_000);
    mkdirSync(results, { recursive: true });
    writeFileSync(join(results, 'page-process-end.png'), await app.session.screenshot());
    assertEqual(await mainWindows(), [windowId], 'the page came back in the same window, still shown');
    assertEqual(lines(app, 'pernoka: процесс страницы главного окна завершился сбоем; страница загружается снова (1 из 3)'), 1,
      'the host logged the end once');

    // The journal rolled the rename back: the note keeps its old name and its new text, in one
    // file, and every link is as it was.
    const state = await app.run(() => {
      const s = window.__pernokaDebug.controller.getState();
      return { notes: s.notes.length, error: s.syncError };
    });
    assertEqual([state.notes, state.error], [LINKERS + 1, null], 'the reopened vault: its notes and no error');
    assert(!existsSync(join(vault, JOURNAL)), 'no journal is left');
    const tmp = join(vault, '.pernoka', 'tmp');
    assertEqual(existsSync(tmp) ? readdirSync(tmp).filter((name) => name.startsWith('rename-')) : [], [], 'no rename work is left');
    const after = noteFiles(vault);
    const expected = { 'Старое.md': '# Новое имя\n\nтекст, сохранённый до сбоя\n' };
    for (let i = 1; i <= LINKERS; i++) expected[join('Ссылки', `Ссылка ${i}.md`)] = linkerText(i, 'Старое');
    assertEqual(Object.keys(after).sort(), Object.keys(expected).sort(), 'the note files after the reload');
    assert(/^---\n[\s\S]*\n---\n# Новое имя\n\nтекст, сохранённый до сбоя\n$|^# Новое имя\n\nтекст, сохранённый до сбоя\n$/.test(after['Старое.md']),
      `the saved note: ${after['Старое.md']}`);
    for (const [path, text] of Object.entries(expected)) if (path !== 'Старое.md') assertEqual(after[path], text, path);

    // The next save renames the note once: one file under the new name, every link rewritten once.
    await app.runAsync(async () => {
      const controller = window.__pernokaDebug.controller;
      await controller.save('Старое.md', '# Новое имя\n\nтекст, сохранённый до сбоя\nи после него\n');
      await controller.settleWrites();
    });
    await until('the rename finished', () => existsSync(join(vault, 'Новое имя.md')) && !existsSync(join(vault, JOURNAL)), 20_000);
    const renamed = noteFiles(vault);
    assertEqual(Object.keys(renamed).length, LINKERS + 1, 'as many notes as before');
    assert(!('Старое.md' in renamed), 'the old name is gone');
    assert(renamed['Новое имя.md'].endsWith('# Новое имя\n\nтекст, сохранённый до сбоя\nи после него\n'), renamed['Новое имя.md']);
    for (let i = 1; i <= LINKERS; i++) {
      assertEqual(renamed[join('Ссылки', `Ссылка ${i}.md`)], linkerText(i, 'Новое имя'), `link note ${i}`);
    }
  } finally {
    await app.close();
  }
});

test('a tray start whose page keeps ending stays hidden, gets the error dialog naming the log after three reloads, and Escape on it loads the page again', async () => {
  const wm = await startWindowManager();
  const { home } = homeWithVault({ 'План.md': '# План\n\nкупить хлеб\n' });
  // The host's log goes where its error stream does: here a file, which the dialog names.
  const log = join(home.dir, 'pernoka.log');
  const app = await App.launchAttached({ home, args: ['--tray'], errorFile: log });
  try {
    await app.waitForVault(30_000);
    const ended = [];
    // Three ends are loaded again; the fourth in a row brings the dialog, the real one.
    for (let i = 0; i < 4; i++) {
      const pid = await theWebProcess(app, ended);
      await sleep(1500); // the page is loading or booting
      ended.push(await endWebProcess(app, pid));
    }
    // The only window shown in a tray start is the dialog (titled with the product's name). The
    // user closes it with Escape, once, choosing nothing: the page loads again all the same.
    const dialog = await until('the error dialog is shown', async () => (await mainWindows())[0], 10_000);
    await x('xdotool', 'windowactivate', '--sync', dialog);
    await x('xdotool', 'key', 'Escape');
    await until('the dialog has closed', async () => (await mainWindows()).length === 0, 10_000);
    await pageBack(app, ended);

    const asked = app.dialogsAsked().filter((d) => d.kind === 'message');
    assertEqual(asked.map((d) => d.answered), [false], 'one dialog, answered by the user');
    assertEqual(asked[0].asked.buttons, ['Загрузить снова', 'Выйти'], 'its buttons');
    assert(asked[0].asked.message.includes(`Журнал программы: ${log}.`), `the dialog names the log: ${asked[0].asked.message}`);
    const logged = readFileSync(log, 'utf8').split('\n');
    for (const line of [
      'страница загружается снова (1 из 3)',
      'страница загружается снова (2 из 3)',
      'страница загружается снова (3 из 3)',
      'после 3 загрузок подряд страница больше не загружается',
      'pernoka: страница главного окна загружается снова по просьбе пользователя',
    ]) {
      assertEqual(logged.filter((l) => l.includes(line)).length, 1, `logged: ${line}`);
    }
    await sleep(3000); // past the reveal thread's 2.5 s and the reloaded page's shell_ready
    assertEqual(await mainWindows(), [], 'the tray start stays hidden');
    assertEqual(await app.invoke('vault_root').then((r) => typeof r.value), 'string', 'the reloaded page is trusted by the bridge');
  } finally {
    await app.close();
    wm.kill();
  }
});
