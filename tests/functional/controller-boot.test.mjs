// The real app: the page boots, restores the stored vault through the host, and a note made through
// the controller is written to its file and to the change queue on disk. The controller is reached
// through `window.__pernokaDebug`, which the page defines only under automation.
import { mkdirSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { App, homeWithVault } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

const results = join(dirname(fileURLToPath(import.meta.url)), '../../test-results');

test('the page restores the stored vault and a note made through the controller reaches its file and the change queue', async () => {
  const { home, vault } = homeWithVault({ 'Входящие/План.md': '# План\n\nкупить хлеб\n' });

  const app = await App.launch({ home });
  try {
    await app.waitForVault();
    const booted = await app.run(() => {
      const state = window.__pernokaDebug.controller.getState();
      return { route: state.route, notes: state.notes.map((note) => note.path), error: state.syncError };
    });
    assertEqual(booted.route, { name: 'list' }, 'route after boot');
    assertEqual(booted.notes, ['Входящие/План.md'], 'notes after boot');
    assertEqual(booted.error, null, 'sync error after boot');
    assertEqual(await app.invoke('vault_root'), { value: realpathSync(vault) }, 'the host holds the restored vault');

    const made = await app.runAsync(async () => {
      const controller = window.__pernokaDebug.controller;
      const path = await controller.createNote('Входящие', 'Проверка');
      await controller.save(path, '# Проверка\n\nзаписано в настоящем приложении');
      await controller.settleWrites();
      return { path, error: controller.getState().syncError, pending: controller.getState().sync.pending };
    });
    assert(made.value, `created: ${JSON.stringify(made)}`);
    assertEqual(made.value.path, 'Входящие/Проверка.md', 'new note path');
    assertEqual(made.value.error, null, 'sync error after the save');
    assertEqual(made.value.pending, 1, 'queued changes');

    const note = readFileSync(join(vault, 'Входящие', 'Проверка.md'), 'utf8');
    assert(note.includes('записано в настоящем приложении'), `note file: ${note}`);
    const queue = JSON.parse(readFileSync(join(vault, '.pernoka', 'sync-queue.json'), 'utf8'));
    assertEqual(queue.version, 1, 'queue version');
    assertEqual(
      queue.changes.map((change) => [change.path, change.kind]),
      [['Входящие/Проверка.md', 'put']],
      'queued change',
    );

    // The flush the host calls before quitting resolves, and the index snapshot is on disk after it.
    assertEqual(await app.runAsync(() => window.__pernokaFlush().then(() => true)), { value: true });
    assert(JSON.parse(readFileSync(join(vault, '.pernoka', 'index.json'), 'utf8')).version === 1, 'index snapshot');

    mkdirSync(results, { recursive: true });
    writeFileSync(join(results, 'controller-boot.png'), await app.session.screenshot());
  } finally {
    await app.close();
  }
});
