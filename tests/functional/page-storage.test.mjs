// The page's storage and note store once against the real host: DesktopVaultStorage in the real
// page, over the real bridge, writing real folders.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bundleScript } from '../lib/bundle.mjs';
import { App, removeDir } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

test('every case of the vault storage contract holds for DesktopVaultStorage on the real host', async () => {
  // The same contract bundle the fake-host tests run in Chromium.
  const script = await bundleScript('packages/app/test/fake-host/contract-page.ts');
  const app = await App.launch();
  try {
    // The driver runs the script in the page; the page's own policy still governs what it loads.
    await app.session.execute(`${script}\nreturn true;`);
    const count = await app.run(() => globalThis.__pernokaContract.caseCount);
    const dirs = Array.from({ length: count }, (_, i) => mkdtempSync(join(tmpdir(), `pernoka-vault-${i}-`)));
    for (const d of dirs) await app.pickFolder(d); // as the user would, so that each may become the vault
    const answer = await app.runAsync((list) => globalThis.__pernokaContract.run(list), dirs);
    for (const d of dirs) removeDir(d);
    assert(!answer.error, `contract run failed: ${answer.error}`);
    const failures = answer.value.filter((r) => !r.ok).map((r) => `${r.name}: ${r.error}`);
    assert(answer.value.length === count && count > 0, `cases run: ${answer.value.length} of ${count}`);
    assert(failures.length === 0, `contract cases failed:\n${failures.join('\n')}`);
  } finally {
    await app.close();
  }
});

test('the note store saves, renames with links, trashes, restores and moves folders on the real host', async () => {
  const script = await bundleScript('packages/app/test/notes/real-host-scenario.ts');
  const app = await App.launch();
  const vault = mkdtempSync(join(tmpdir(), 'pernoka-notes-'));
  try {
    mkdirSync(join(vault, 'Work'));
    writeFileSync(join(vault, 'Work/old.md'), 'draft');
    writeFileSync(join(vault, 'links.md'), 'see [[old|the plan]]');
    await app.session.execute(`${script}\nreturn true;`);
    await app.pickFolder(vault);
    const answer = await app.runAsync((folder) => globalThis.__pernokaNoteScenario(folder), vault);
    assert(!answer.error, `scenario failed: ${answer.error}`);
    assertEqual(answer.value.renamedTo, 'Work/Plan- 2026.md', 'automatic rename');
    assertEqual(answer.value.paths, ['links.md', 'Дела/Plan- 2026.md', 'Дела/Второй.md'], 'notes after reopening');
    const read = (p) => readFileSync(join(vault, p), 'utf8');
    assertEqual(read('links.md'), 'see [[Plan- 2026|the plan]]', 'links follow the rename');
    assert(read('Дела/Plan- 2026.md').includes('# Plan: 2026'), 'the saved text is on disk');
    assertEqual(read('Дела/Второй.md'), '# Второй\n\n', 'the restored note');
    assert(!existsSync(join(vault, 'Work/old.md')) && !existsSync(join(vault, 'Work/Второй.md')), 'old paths are gone');
    assert(!existsSync(join(vault, '.pernoka/rename.journal.json')), 'no journal left');
  } finally {
    removeDir(vault);
    await app.close();
  }
});
