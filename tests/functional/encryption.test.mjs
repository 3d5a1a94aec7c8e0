// Encrypted note files written by the real page over the real host, read back from disk by an
// independent implementation (Python's cryptography with argon2-cffi); and the vault key kept in a
// real gnome-keyring, which opens a locked note after a restart once the user confirms.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { bundleScript } from '../lib/bundle.mjs';
import { independent } from '../../packages/app/test/crypto/independent.mjs';
import { App, homeWithVault, removeDir, startKeyring } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

test('a note sealed and saved in the real web view opens elsewhere with the password, and its plain file is gone', async () => {
  const script = await bundleScript('packages/app/test/crypto/real-host-page.ts');
  const vault = mkdtempSync(join(tmpdir(), 'pernoka-crypto-'));
  const app = await App.launch();
  try {
    mkdirSync(join(vault, 'Дела'));
    writeFileSync(join(vault, 'Дела/план.md'), '# План\n\nпервый текст');
    await app.session.execute(`${script}\nreturn true;`);
    await app.pickFolder(vault); // as the user would, so that it may become the vault
    const password = 'пароль хранилища';
    const answer = await app.runAsync((folder, pw) => globalThis.__pernokaCryptoScenario(folder, pw), vault, password);
    assert(!answer.error, `scenario failed: ${answer.error}`);
    assertEqual(answer.value, { path: 'Дела/план.md.enc', text: '# План\n\nправка из редактора' }, 'read back in the page');
    assert(!existsSync(join(vault, 'Дела/план.md')), 'the plain file is removed');
    const sealed = readFileSync(join(vault, 'Дела/план.md.enc'));
    assert(!sealed.toString('utf8').includes('первый') && !sealed.toString('utf8').includes('правка'), 'no plain text in the container');
    const opened = independent({ op: 'open', password, container: sealed.toString('base64') });
    assertEqual(opened.text, '# План\n\nправка из редактора', 'opened by the independent implementation');
    assert(sealed.toString('utf8').includes('подсказка'), 'the hint is kept by the save');
    const record = JSON.parse(readFileSync(join(vault, '.pernoka/crypto.json'), 'utf8'));
    assertEqual(Object.keys(record), ['version', 'salt', 'check'], 'check record fields');
    assertEqual(independent({ op: 'check', password, record }).text?.length, 22, 'the check opens');
  } finally {
    await app.close();
    removeDir(vault);
  }
});

test('the vault key kept in the desktop keyring opens a locked note after a restart, once the user confirms', async () => {
  const keyring = startKeyring();
  const { home, vault } = homeWithVault({ 'Тайна.md': '# Тайна\n\nкод от сейфа 1234' });
  const shots = fileURLToPath(new URL('../../test-results/encryption', import.meta.url));
  let app = await App.launch({ home });
  try {
    await app.waitForVault();
    app.answerDialogs({ hello: true });
    const enrolled = await app.runAsync(async () => {
      const c = window.__pernokaDebug.controller;
      if (!(await c.setVaultPassword('пароль хранилища 7', true))) throw new Error('no vault password');
      if ((await c.encryptNote('Тайна.md')) !== 'Тайна.md.enc') throw new Error('not encrypted');
      await c.settleWrites();
      return c.biometricsEnabled();
    });
    assertEqual(enrolled, { value: true }, 'the keyring unlock is on');
    assert(!existsSync(join(vault, 'Тайна.md')) && existsSync(join(vault, 'Тайна.md.enc')), 'the note is sealed on disk');
    assertEqual(app.dialogsAsked().map((d) => [d.kind, d.asked?.prompt]), [['hello', 'enroll']], 'the enrolment was confirmed');
    await app.close({ keepHome: true });

    app = await App.launch({ home });
    await app.waitForVault();
    await app.run(() => window.__pernokaDebug.controller.openNote('Тайна.md.enc'));
    // The sheet opens at once, in the keyring's words: the host gives a keyring confirmation, no fingerprint.
    const sheet = await app.waitFor(() => {
      const dialog = document.querySelector('[role=dialog]');
      return dialog ? dialog.innerText : null;
    });
    assert(sheet.includes('Открыть ключом из связки ключей') && !/отпечат/i.test(sheet), `the sheet: ${sheet}`);
    mkdirSync(shots, { recursive: true });
    writeFileSync(join(shots, 'real-app-keyring-sheet.png'), await app.session.screenshot());
    await app.run(() => [...document.querySelectorAll('[role=dialog] button')].find((b) => b.innerText.trim() === 'Открыть ключом из связки').click());
    const body = await app
      .waitFor(() => (document.querySelector('.pa-editor .cm-content')?.innerText ?? '').includes('код от сейфа 1234'))
      .catch(() => false);
    assert(body, `the note opened: ${JSON.stringify(app.output.slice(-2000))}`);
    assertEqual(await app.run(() => document.querySelector('.pa-editor__title').value), 'Тайна', 'its title');
    assertEqual(app.dialogsAsked().map((d) => [d.kind, d.asked?.prompt]), [['hello', 'enroll'], ['hello', 'unlock']], 'the unlock was confirmed');
    writeFileSync(join(shots, 'real-app-unlocked.png'), await app.session.screenshot());
  } finally {
    await app.close();
    keyring.stop();
  }
});
