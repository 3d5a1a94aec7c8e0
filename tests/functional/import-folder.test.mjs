// The real app under Xvfb: on the import screen "Выбрать папку" asks the host's folder dialog (the
// test build answers it with a real folder), the host reads that folder, and the notes land in the
// vault with the folder's structure; a link in the folder that leads out of it is not followed, and
// nothing is written into the picked folder. Files too large or unreadable, and a folder that
// cannot be read, are skipped and counted, and the rest comes in.
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, symlinkSync, truncateSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { App, appBinary, homeWithVault, sleep } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

const results = join(dirname(fileURLToPath(import.meta.url)), '../../test-results');

/** Clicks the button whose visible text is `label` (the kit draws it in a face span). */
function press(app, label) {
  return app.waitFor(
    new Function(
      `const button = [...document.querySelectorAll('button')].find((b) => (b.querySelector('.p-btn__face') ?? b).textContent.trim() === ${JSON.stringify(label)} && !b.disabled && b.getAttribute('aria-busy') !== 'true');
       if (!button) return false;
       button.click();
       return true;`,
    ),
  );
}

/** Every file below the folder, relative and "/"-joined, the service folder left out. */
function filesBelow(folder, prefix = '') {
  const out = [];
  for (const entry of readdirSync(join(folder, prefix), { withFileTypes: true })) {
    const path = prefix === '' ? entry.name : `${prefix}/${entry.name}`;
    if (path === '.pernoka') continue;
    if (entry.isDirectory()) out.push(...filesBelow(folder, path));
    else out.push(path);
  }
  return out.sort();
}

test('a folder picked on the import screen comes into the vault with its structure', async () => {
  const { home, vault } = homeWithVault({ 'Работа/План.md': '# План\n' });
  const source = join(home.dir, 'Документы', 'MyVault');
  const write = (path, content) => {
    mkdirSync(dirname(join(source, path)), { recursive: true });
    writeFileSync(join(source, path), content);
  };
  write('Top.md', '# Top\n\nсм. [[a]]\n');
  write('Notes/a.md', '# A\n');
  write('Notes/Глубже/b.md', '# B\n');
  write('Images/p.png', Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]));
  write('.obsidian/app.json', '{}');
  writeFileSync(join(home.dir, 'секрет.md'), '# не отсюда\n');
  symlinkSync(join(home.dir, 'секрет.md'), join(source, 'Notes', 'ссылка.md'));
  const before = filesBelow(source);

  const app = await App.launch({ home });
  try {
    const preview = await previewOfFolder(app, 'Obsidian — папка vault', source);
    assertEqual(preview, 'Найдено: 3 заметки, 1 вложение, 3 папки', 'the preview');
    // The window draws the screen a moment after the page changed it.
    await sleep(500);
    mkdirSync(results, { recursive: true });
    writeFileSync(join(results, 'import-folder-preview.png'), await app.session.screenshot());

    await press(app, 'Импортировать');
    const done = await app.waitFor(() => {
      const text = document.querySelector('.pa-page > p.pa-muted')?.textContent ?? '';
      return text.startsWith('Импортировано') ? text : null;
    }, 20_000);
    assertEqual(done, 'Импортировано 3 заметки', 'the result');

    assertEqual(
      filesBelow(vault),
      ['Images/p.png', 'Notes/a.md', 'Notes/Глубже/b.md', 'Top.md', 'Работа/План.md'],
      'the vault keeps the folder structure, without the service folder or the link out',
    );
    assert(readFileSync(join(vault, 'Notes/Глубже/b.md'), 'utf8').includes('# B'), 'the nested note');
    assert(readFileSync(join(vault, 'Top.md'), 'utf8').includes('[[a]]'), 'the note with its link');
    assertEqual([...readFileSync(join(vault, 'Images/p.png'))], [137, 80, 78, 71, 13, 10, 26, 10], 'the attachment');
    assertEqual(filesBelow(source), before, 'nothing written into the picked folder');
    assert(!existsSync(join(source, '.pernoka')), 'no service folder in the picked folder');
    const asked = app.dialogsAsked();
    assertEqual(asked.map((entry) => entry.kind), ['folder'], 'the host asked its folder dialog once');
    assertEqual(asked[0].asked.title, 'Папка, из которой импортировать заметки', 'the dialog title');

    // The picked folder was read, never made writable: the page cannot change it.
    const refused = await app.invoke('plugin:fs|remove', { path: join(source, 'Top.md') });
    assert(refused.error?.endsWith('путь вне открытых каталогов'), `a removal in the picked folder: ${JSON.stringify(refused)}`);
    assert(existsSync(join(source, 'Top.md')), 'the file stays');
  } finally {
    await app.close();
  }
});

/**
 * Starts the app so that permission bits stop its reads as they stop a user's: run as root (as in
 * CI), the app is started without root's override of them (its capabilities to read and search
 * past permission bits are dropped from its bounding set, so it never has them); as anyone else it
 * starts as usual.
 */
/** Picks the folder on the import screen as the source of the kind, and answers the preview line it shows. */
async function previewOfFolder(app, kind, source) {
  await app.waitForVault();
  await app.run(() => window.__pernokaDebug.controller.navigate({ name: 'import' }));
  await app.waitFor(() => document.body.textContent.includes('Импорт заметок'));
  await press(app, kind);
  await press(app, 'Продолжить');
  app.answerDialogs({ folder: source });
  await press(app, 'Выбрать папку');
  return app.waitFor(() => {
    const text = document.querySelector('.pa-page > p.pa-muted')?.textContent ?? '';
    return text.startsWith('Найдено') ? text : null;
  }, 20_000);
}

async function launchBoundByPermissions(home) {
  if (process.getuid?.() !== 0) return App.launch({ home });
  const wrapper = join(home.dir, 'without-override.sh');
  writeFileSync(wrapper, `#!/bin/sh\nexec setpriv --bounding-set -dac_override,-dac_read_search -- '${appBinary}' "$@"\n`, { mode: 0o755 });
  return App.launch({ home, binary: wrapper });
}

test('files too large or unreadable and an unreadable folder are counted as skipped, and the rest comes in', async () => {
  const { home, vault } = homeWithVault({});
  const source = join(home.dir, 'Диск');
  const write = (path, content) => {
    mkdirSync(dirname(join(source, path)), { recursive: true });
    writeFileSync(join(source, path), content);
  };
  write('Top.md', '# Top\n');
  write('Notes/a.md', '# A\n');
  write('Notes/locked.md', '# закрыто\n');
  write('lost+found/#1234', 'обрывок');
  write('Видео/big.mov', '');
  // Past the import's limit of 200 MiB, without taking the disk space.
  truncateSync(join(source, 'Видео/big.mov'), 209_715_201);
  const locked = [join(source, 'Notes/locked.md'), join(source, 'lost+found')];
  for (const path of locked) chmodSync(path, 0);

  const app = await launchBoundByPermissions(home);
  try {
    const preview = await previewOfFolder(app, 'Просто папка с .md', source);
    assertEqual(preview, 'Найдено: 2 заметки, 0 вложений, 1 папка', 'the preview');

    await press(app, 'Импортировать');
    const done = await app.waitFor(() => {
      const text = document.querySelector('.pa-page > p.pa-muted')?.textContent ?? '';
      return text.startsWith('Импортировано') ? text : null;
    }, 20_000);
    assertEqual(done, 'Импортировано 2 · Пропущено 3 — показать', 'the result');
    const skipped = await app.run(() => {
      const details = document.querySelector('details.pa-import__skipped');
      if (details) details.open = true;
      return [...(details?.querySelectorAll('p') ?? [])].map((p) => p.textContent);
    });
    assertEqual(
      skipped,
      [
        'lost+found: папка не читается — её импорт пропускает (Permission denied (os error 13))',
        'Видео/big.mov: файл больше 200 МБ — его импорт пропускает',
        'Notes/locked.md: Permission denied (os error 13)',
      ],
      'the skipped list',
    );
    await sleep(500);
    mkdirSync(results, { recursive: true });
    writeFileSync(join(results, 'import-folder-skipped.png'), await app.session.screenshot());
    assertEqual(filesBelow(vault), ['Notes/a.md', 'Top.md'], 'the readable notes came in');
  } finally {
    for (const path of locked) chmodSync(path, 0o700);
    await app.close();
  }
});
