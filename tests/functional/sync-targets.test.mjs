// Sync targets chosen on the storage page of the real app: a copy in another folder through the
// host's second root (the vault's root stays), then a WebDAV server over https (Apache mod_dav with a
// certificate only the test executable trusts), whose origin the page allows in the web view before
// its run. The cards and the form are used as the user would, by their buttons and fields. Two
// instances on one folder copy: the idle one pulls when its window comes back. And a page loaded
// again after its web process ended finds the copy the host still holds.
import { existsSync, mkdirSync, readFileSync, realpathSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { serverFile, startApache } from '../../packages/app/test/sync/dav-servers.mjs';
import { makeTestCertificate } from '../lib/test-certificate.mjs';
import { App, homeWithVault, sleep } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';
import { webProcesses } from './lib/processes.mjs';
import { mainWindows, startWindowManager, until, x } from './lib/x11.mjs';

const NOTE = '# Идеи\n\nтихая комната для мыслей';
const FOLDER_AWAY = 'Папка для копии недоступна — проверьте, что она на месте и её можно открыть. Пока ничего не отправляется и не удаляется';

/** Clicks the choose button of a target's card. */
const chooseCard = (app, id) =>
  app.run((testId) => {
    document.querySelector(`[data-testid="${testId}"] [role="radio"]`).click();
    return true;
  }, `backend-${id}`);

/** Types into a labelled field of the page the way React hears it (the input's own value setter). */
const fill = (app, label, value) =>
  app.run(
    (name, text) => {
      const field = [...document.querySelectorAll('label')].find((l) => l.textContent === name);
      const input = field && (field.control ?? document.getElementById(field.htmlFor));
      if (!input) throw new Error(`no field ${name}`);
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
      input.dispatchEvent(new Event('input', { bubbles: true }));
      return true;
    },
    label,
    value,
  );

/** The copy chosen on the storage page: the folder dialog answered with it, the first run done. */
async function chooseCopy(app, copy) {
  await app.run(() => window.__pernokaDebug.controller.openSettings('sync'));
  await app.waitFor(() => !!document.querySelector('[data-testid="sync-status"]'));
  app.answerDialogs({ folder: copy });
  await chooseCard(app, 'local');
  await app.waitFor(() => window.__pernokaDebug.controller.getState().backendId === 'local' && window.__pernokaDebug.controller.getState().sync.state === 'synced', 30_000);
}

const syncState = (app) =>
  app.run(() => {
    const s = window.__pernokaDebug.controller.getState();
    return { backendId: s.backendId, state: s.sync.state, error: s.syncError, pushed: s.sync.pushed ?? null };
  });

test('a folder copy through the second root, then an https WebDAV server, chosen on the storage page', async () => {
  const { home, vault } = homeWithVault({ 'Идеи.md': NOTE, 'Дела/План.md': '# План\n\nпо пунктам' });
  const copy = join(home.dir, 'Копия');
  mkdirSync(copy);
  const cert = makeTestCertificate();
  const server = await startApache({ tls: cert });
  let app = null;
  try {
    app = await App.launch({ home, env: { PERNOKA_TEST_TLS_CERT: cert.certFile } });
    await app.waitForVault();
    await app.run(() => window.__pernokaDebug.controller.openSettings('sync'));
    await app.waitFor(() => !!document.querySelector('[data-testid="sync-status"]'));

    // The copy: the folder dialog's answer becomes the second root; the notes land there.
    app.answerDialogs({ folder: copy });
    await chooseCard(app, 'local');
    await app.waitFor(() => window.__pernokaDebug.controller.getState().backendId === 'local' && window.__pernokaDebug.controller.getState().sync.state === 'synced', 30_000);
    assertEqual(readFileSync(join(copy, 'Идеи.md'), 'utf8'), NOTE, 'the note is in the copy');
    assert(existsSync(join(copy, 'Дела/План.md')), 'the nested note is in the copy');
    const root = await app.invoke('vault_root');
    assertEqual(root.value, realpathSync(vault), 'the vault root stays where it was');
    assertEqual((await syncState(app)).error, null, 'the copy synced without error');

    // The copy's folder taken away (a drive unplugged): the run stops with the folder's own text and
    // sends nothing; put back, it syncs again and nothing was lost on either side.
    const away = `${copy}-снято`;
    renameSync(copy, away);
    await app.run(() => window.__pernokaDebug.controller.syncNow({ byHand: true }).then(() => true));
    const gone = await syncState(app);
    assertEqual([gone.state, gone.error], ['error', FOLDER_AWAY], `the run without the folder: ${JSON.stringify(gone)}`);
    assert(!existsSync(copy), 'the run made the folder again');
    renameSync(away, copy);
    await app.run(() => window.__pernokaDebug.controller.syncNow({ byHand: true }).then(() => true));
    const back = await syncState(app);
    assertEqual([back.state, back.error], ['synced', null], `the run with the folder back: ${JSON.stringify(back)}`);
    assertEqual(readFileSync(join(vault, 'Идеи.md'), 'utf8'), NOTE, 'the note stays in the vault');
    assertEqual(readFileSync(join(copy, 'Идеи.md'), 'utf8'), NOTE, 'the note stays in the copy');

    // WebDAV over https: the form, the origin allowed, the notes on the server's disk.
    await chooseCard(app, 'webdav');
    await app.waitFor(() => [...document.querySelectorAll('label')].some((l) => l.textContent === 'Адрес сервера'));
    await fill(app, 'Адрес сервера', server.baseUrl);
    await fill(app, 'Логин', server.username);
    await fill(app, 'Пароль', server.password);
    await app.run(() => {
      document.querySelector('[data-testid="backend-webdav"] button[type="submit"]').click();
      return true;
    });
    await app.waitFor(() => {
      const s = window.__pernokaDebug.controller.getState();
      return s.backendId === 'webdav' && (s.sync.state === 'synced' || s.syncError !== null);
    }, 30_000);
    const after = await syncState(app);
    assertEqual([after.state, after.error], ['synced', null], `the WebDAV run: ${JSON.stringify(after)}`);
    assertEqual(serverFile(server, 'Идеи.md'), NOTE, 'the note is on the server');
    assertEqual(serverFile(server, 'Дела/План.md'), '# План\n\nпо пунктам', 'the nested note is on the server');
  } finally {
    if (app) await app.close();
    await server.stop();
    cert.remove();
  }
});

test('two instances on one folder copy: the idle one pulls the other one\'s line when its window comes back, and its next word keeps it', async () => {
  const wm = await startWindowManager();
  const first = homeWithVault({ 'Readme.md': '# Readme\n\nfirst line\n' });
  const second = homeWithVault({});
  const copy = join(first.home.dir, 'Общая копия');
  mkdirSync(copy);
  let a = null;
  let b = null;
  try {
    a = await App.launch({ home: first.home });
    await a.waitForVault();
    await chooseCopy(a, copy);
    const windowA = (await until('the first window is shown', async () => (await mainWindows())[0], 10_000));
    b = await App.launch({ home: second.home });
    await b.waitForVault();
    await chooseCopy(b, copy);
    const windowB = await until('the second window is shown', async () => (await mainWindows()).find((id) => id !== windowA), 10_000);
    const fileB = join(second.vault, 'Readme.md');
    assert(readFileSync(fileB, 'utf8').includes('first line'), 'the second instance took the note from the copy');

    // B's user opens the note; then works in A's window, where a line is added and synced.
    await b.run(() => window.__pernokaDebug.controller.openNote('Readme.md'));
    await b.waitFor(() => document.querySelector('.pa-editor .cm-content')?.textContent.includes('first line') === true, 10_000);
    const quietSince = Date.now();
    await x('xdotool', 'windowactivate', '--sync', windowA);
    await a.runAsync(async () => {
      const controller = window.__pernokaDebug.controller;
      await controller.save('Readme.md', '# Readme\n\nfirst line\nline from A\n');
      await controller.settleWrites();
      await controller.syncNow({ byHand: true });
    });
    await until('the line from A is in the copy', () => readFileSync(join(copy, 'Readme.md'), 'utf8').includes('line from A'), 20_000);
    assert(!readFileSync(fileB, 'utf8').includes('line from A'), 'B has not pulled before its window comes back');

    // Past the quiet spell, B's window is brought back: B pulls with nothing of its own queued.
    await sleep(Math.max(0, 31_000 - (Date.now() - quietSince)));
    await x('xdotool', 'windowactivate', '--sync', windowB);
    await until('B pulled the line from A', () => readFileSync(fileB, 'utf8').includes('line from A'), 20_000);
    await b.waitFor(() => document.querySelector('.pa-editor .cm-content')?.textContent.includes('line from A') === true, 10_000);

    // B's user types a word at the end; after B's run both lines and the word are everywhere.
    await b.run(() => document.querySelector('.pa-editor .cm-content').focus());
    await x('xdotool', 'windowactivate', '--sync', windowB);
    await x('xdotool', 'key', '--delay', '40', 'ctrl+End');
    await x('xdotool', 'type', '--delay', '40', '--', 'word from B');
    await until('B saved its word', () => readFileSync(fileB, 'utf8').includes('word from B'), 10_000);
    await b.runAsync(async () => {
      const controller = window.__pernokaDebug.controller;
      await controller.settleWrites();
      await controller.syncNow({ byHand: true });
    });
    const inCopy = readFileSync(join(copy, 'Readme.md'), 'utf8');
    assert(inCopy.includes('line from A') && inCopy.includes('word from B'), `the copy holds both: ${JSON.stringify(inCopy)}`);
    const state = await syncState(b);
    assertEqual([state.state, state.error], ['synced', null], `B's last run: ${JSON.stringify(state)}`);
    const conflicts = await b.run(() => window.__pernokaDebug.controller.getState().sync.conflicts ?? 0);
    assertEqual(conflicts, 0, 'no conflict: B merged against the text it had pulled');
  } finally {
    if (b) await b.close();
    if (a) await a.close();
    wm.kill();
  }
});

test('a page loaded again after its web process ended keeps the folder copy the host still holds', async () => {
  const { home, vault } = homeWithVault({ 'Идеи.md': NOTE });
  const copy = join(home.dir, 'Копия');
  mkdirSync(copy);
  const app = await App.launchAttached({ home });
  try {
    await app.waitForVault(30_000);
    await chooseCopy(app, copy);
    assertEqual(readFileSync(join(copy, 'Идеи.md'), 'utf8'), NOTE, 'the note is in the copy');

    // The window's web process ends as a crash ends it; the host loads the page again.
    const one = (not) => () => {
      const live = webProcesses(app).filter((pid) => pid !== not);
      return live.length === 1 ? live[0] : null;
    };
    const pid = await until('the window has a web process of its own', one(null), 20_000);
    process.kill(pid, 'SIGKILL');
    await until('the web process has gone', () => !webProcesses(app).includes(pid), 10_000);
    await until('the page has a new web process', one(pid), 20_000);
    await app.reattach();
    await app.waitForVault(30_000);

    await app.waitFor(() => window.__pernokaDebug.controller.getState().backendId === 'local', 20_000);
    await app.run(() => window.__pernokaDebug.controller.openSettings('sync'));
    await app.waitFor(() => !!document.querySelector('[data-testid="sync-status"]'));
    const status = await app.run(() => document.querySelector('[data-testid="sync-status"]').textContent);
    assert(!status.includes('Нужно подключить снова'), `the storage page after the reload: ${status}`);

    // The copy is the target again: a new note reaches it without connecting anew.
    await app.runAsync(async () => {
      const controller = window.__pernokaDebug.controller;
      await controller.save('Идеи.md', '# Идеи\n\nпосле перезагрузки страницы');
      await controller.settleWrites();
      await controller.syncNow({ byHand: true });
    });
    await until('the edit reached the copy', () => readFileSync(join(copy, 'Идеи.md'), 'utf8').includes('после перезагрузки страницы'), 20_000);
    assert(readFileSync(join(vault, 'Идеи.md'), 'utf8').includes('после перезагрузки страницы'), 'the edit is in the vault');
  } finally {
    await app.close();
  }
});
