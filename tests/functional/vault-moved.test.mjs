// The real app with a vault folder renamed between two starts: the boot toast says the folder is
// gone, its "Выбрать папку" opens the storage page, whose "Сменить папку" asks the host's folder
// dialog (answered by the test build) and opens the vault in the renamed folder; the start after that
// opens the renamed folder at once.
import { mkdirSync, readFileSync, realpathSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { App, homeWithVault, sleep } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

const results = join(dirname(fileURLToPath(import.meta.url)), '../../test-results');

/** Clicks the enabled button whose visible text is `label` inside `scope` (a selector). */
function press(app, label, scope = 'body') {
  return app.waitFor(
    new Function(
      `const buttons = [...document.querySelectorAll(${JSON.stringify(`${scope} button`)})];
       const button = buttons.find((b) => (b.querySelector('.p-btn__face') ?? b).textContent.trim() === ${JSON.stringify(label)} && !b.disabled);
       if (!button) return false;
       button.click();
       return true;`,
    ),
  );
}

const stateOf = (app) =>
  app.run(() => {
    const c = window.__pernokaDebug.controller;
    const s = c.getState();
    return { route: s.route, notes: s.notes.map((n) => n.path).sort(), open: c.vaultRef !== null, error: s.syncError };
  });

test('a vault folder renamed between starts is found again from the boot toast through the storage page and the folder dialog', async () => {
  const { home, vault } = homeWithVault({ 'Идеи.md': '# Идеи\n\nтихая комната\n', 'Проекты/План.md': '# План\n\nпо пунктам\n' });
  const first = await App.launch({ home });
  try {
    await first.waitForVault();
  } finally {
    await first.close({ keepHome: true });
  }

  const moved = join(home.dir, 'Заметки (перенесено)');
  renameSync(vault, moved);
  const prefsFile = join(home.env.XDG_DATA_HOME, 'ru.tovlo.pernoka', 'prefs.json');

  const app = await App.launch({ home });
  try {
    // The toast stays for a few seconds: its button is pressed as soon as it shows.
    await app.waitFor(() => document.querySelector('.p-toast')?.textContent.includes('Папка недоступна') === true, 20_000);
    await press(app, 'Выбрать папку', '.p-toast');
    await app.waitFor(() => document.body.textContent.includes('Сменить папку'));
    const gone = await stateOf(app);
    assertEqual(gone.route, { name: 'settings', section: 'sync' }, 'the toast leads to the storage page');
    assertEqual(gone.open, false, 'a vault is open while its folder is gone');

    app.answerDialogs({ folder: moved });
    await press(app, 'Сменить папку', '.pa-page');
    await app.waitFor(() => window.__pernokaDebug.controller.vaultRef !== null && window.__pernokaDebug.controller.getState().notes.length === 2, 20_000);
    // The folder's failure leaves the indicator once the vault has opened there.
    await app.waitFor(() => window.__pernokaDebug.controller.getState().syncError === null, 5_000).catch(() => undefined);
    const opened = await stateOf(app);
    assertEqual(opened.notes, ['Идеи.md', 'Проекты/План.md'], 'the notes of the renamed folder');
    assertEqual(opened.error, null, 'the gone folder still stands in the indicator');
    assertEqual(await app.invoke('vault_root'), { value: realpathSync(moved) }, 'the host holds the renamed folder');
    assertEqual(
      app.dialogsAsked().map((entry) => entry.kind),
      ['folder'],
      'dialogs asked',
    );

    // A note written now lands in the renamed folder.
    const saved = await app.runAsync(async () => {
      const c = window.__pernokaDebug.controller;
      await c.save('Идеи.md', '# Идеи\n\nнайдены снова\n');
      await c.settleWrites();
      return c.getState().syncError;
    });
    assertEqual(saved, { value: null }, 'the save');
    assert(readFileSync(join(moved, 'Идеи.md'), 'utf8').includes('найдены снова'), 'the note file in the renamed folder');

    // The host writes its preferences a moment after the change.
    const deadline = Date.now() + 5_000;
    let stored;
    while (Date.now() < deadline) {
      stored = JSON.parse(readFileSync(prefsFile, 'utf8'))['desktop.vaultPath.local'];
      if (stored !== vault) break;
      await sleep(100);
    }
    assertEqual(stored, moved, 'the stored vault folder');

    await app.run(() => window.__pernokaDebug.controller.openSettings('storage'));
    await app.waitFor(() => {
      const folder = document.querySelector('[data-testid=vault-folder]');
      return folder?.textContent.includes('(перенесено)') === true;
    });
    // The folder part is below the sync part: the page is scrolled to its end for the picture.
    await app.run(() => {
      const scroller = document.querySelector('[data-testid=vault-folder]').closest('.pa-scroll');
      scroller.scrollTop = scroller.scrollHeight;
    });
    await sleep(400);
    mkdirSync(results, { recursive: true });
    writeFileSync(join(results, 'vault-moved-storage.png'), await app.session.screenshot());
  } finally {
    await app.close({ keepHome: true });
  }

  // The next start opens the renamed folder with no toast.
  const again = await App.launch({ home });
  try {
    await again.waitForVault();
    const state = await stateOf(again);
    assertEqual([state.route.name, state.notes.length, state.error], ['list', 2, null], 'the start after the change');
    assertEqual(await again.run(() => document.querySelector('.p-toast') === null), true, 'a toast at the next start');
  } finally {
    await again.close();
  }
});
