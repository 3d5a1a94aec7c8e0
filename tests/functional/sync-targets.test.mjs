// Sync targets chosen on the storage page of the real app: a copy in another folder through the
// host's second root (the vault's root stays), then a WebDAV server over https (Apache mod_dav with a
// certificate only the test executable trusts), whose origin the page allows in the web view before
// its run. The cards and the form are used as the user would, by their buttons and fields.
import { existsSync, mkdirSync, readFileSync, realpathSync, renameSync } from 'node:fs';
import { join } from 'node:path';
import { serverFile, startApache } from '../../packages/app/test/sync/dav-servers.mjs';
import { makeTestCertificate } from '../lib/test-certificate.mjs';
import { App, homeWithVault } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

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
