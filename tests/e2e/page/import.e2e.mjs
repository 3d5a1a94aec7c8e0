// The import wizard in Chromium against the fake host with a seeded vault: every source through its
// steps with files picked from the disk (a folder, archives, ENEX files), the counts of the preview,
// the notes landing below the typed folder, the result with its skipped list, a cancel in the middle
// of a slow import, and the files opened from the system (a note into a picked folder, a file that is
// not a note). Screenshots in test-results/import, to be looked at.
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { zipSync, strToU8 } from 'fflate';
import { check, repo, vaultOpened, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const outDir = join(repo, 'test-results/import');
const FIXTURES = join(repo, 'packages/app/test/import/fixtures');
const HEX = 'a1b2c3d4e5f60718293a4b5c6d7e8f90';

function seedVault({ root }) {
  const host = globalThis.__fakeHost;
  host.fs.addDir(`${root}/Работа`);
  host.fs.addFile(`${root}/Работа/План.md`, '# План\n\nсобрать отчёт');
  host.fs.addFile(`${root}/Идеи.md`, '# Идеи\n\nссылка на [[План]]');
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
}

/** The files each source picks, written to a folder of the test on the disk. */
function writeSources() {
  const dir = mkdtempSync(join(tmpdir(), 'pernoka-import-'));
  const vault = join(dir, 'MyVault');
  cpSync(join(FIXTURES, 'MyVault'), vault, { recursive: true });
  const plain = join(dir, 'Папка');
  mkdirSync(join(plain, 'Вложенная'), { recursive: true });
  writeFileSync(join(plain, 'Первая.md'), '---\ntags: [x]\n---\n\n# Первая\n');
  writeFileSync(join(plain, 'Вложенная', 'Вторая.txt'), 'вторая');
  const textpack = zipSync({ 'text.md': strToU8('# Поход\n\n![](assets/Карта%20маршрута.png)\n'), 'assets/Карта маршрута.png': new Uint8Array([1, 2]) });
  writeFileSync(join(dir, 'Поход.textpack'), textpack);
  writeFileSync(join(dir, 'bear.zip'), readFileSync(join(FIXTURES, 'bear.zip')));
  const part = zipSync({
    [`Work ${HEX}.md`]: strToU8(`# Work\n\n[Plan](Work%20${HEX}/Plan%20${HEX}.md)\n`),
    [`Work ${HEX}/Plan ${HEX}.md`]: strToU8('# Plan\n'),
  });
  writeFileSync(join(dir, 'Export.zip'), zipSync({ 'Export-Part-1.zip': part }));
  writeFileSync(join(dir, 'shapes.enex'), readFileSync(join(FIXTURES, 'shapes.enex')));
  writeFileSync(join(dir, 'sample.enex'), readFileSync(join(FIXTURES, 'sample.enex')));
  const many = join(dir, 'Много');
  mkdirSync(many);
  for (let i = 0; i < 60; i++) writeFileSync(join(many, `Заметка ${i}.md`), `# Заметка ${i}\n`);
  return dir;
}

async function booted(page) {
  await vaultOpened(page);
}

async function openImport(env, page) {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width: 1000, height: 800 });
  await page.goto(`${env.baseUrl}/`);
  await booted(page);
  await page.evaluate(() => document.fonts.ready);
  await page.evaluate(() => globalThis.__pernokaDebug.controller.navigate({ name: 'import' }));
  await page.getByRole('heading', { name: 'Импорт заметок' }).waitFor();
}

const shot = (page, name) => page.screenshot({ path: join(outDir, `${name}.png`) });

/** The note files below a folder of the fake disk, relative to it, with their text. */
const filesBelow = (page, folder) =>
  page.evaluate((root) => {
    const fs = globalThis.__fakeHost.fs;
    return Object.fromEntries(
      fs
        .pathsBelow(root)
        .filter((path) => !path.includes('/.pernoka/'))
        .map((path) => [path.slice(root.length + 1), /\.md$/.test(path) ? fs.textAt(path) : null]),
    );
  }, folder);

/** Source, files, preview: through the first three steps; answers the preview's text. */
async function throughPreview(page, { source, files, folder = false, target = '' }, name = null) {
  await page.getByRole('button', { name: source }).click();
  check((await page.getByRole('button', { name: source }).getAttribute('aria-pressed')) === 'true', `${source} chosen`);
  if (name) await shot(page, `${name}-source`);
  await page.getByRole('button', { name: 'Продолжить' }).click();
  await page.getByRole('button', { name: 'Выбрать файлы' }).waitFor();
  if (name) await shot(page, `${name}-files`);
  await page.locator(`input[type=file][aria-label="${folder ? 'Выбрать папку' : 'Выбрать файлы'}"]`).setInputFiles(files);
  const preview = await previewLine(page);
  if (target !== '') await page.getByPlaceholder('В корень').fill(target);
  if (name) await shot(page, `${name}-preview`);
  return preview;
}

/** The preview's count line, once the preview step shows: until then the first muted line is the files step's hint. */
async function previewLine(page) {
  await page.getByRole('button', { name: 'Импортировать' }).waitFor();
  return page.locator('.pa-page > p.pa-muted').first().textContent();
}

async function runToResult(page) {
  await page.getByRole('button', { name: 'Импортировать' }).click();
  await page.getByRole('button', { name: 'Готово' }).waitFor({ timeout: 10000 });
  return page.locator('.pa-page > p.pa-muted').first().textContent();
}

export const tests = [
  {
    name: 'every source goes through the wizard and lands below the typed folder',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const dir = writeSources();
      const cases = [
        {
          source: 'Obsidian — папка vault',
          files: join(dir, 'MyVault'),
          folder: true,
          target: 'Из Obsidian',
          preview: 'Найдено: 3 заметки, 1 вложение, 2 папки',
          done: 'Импортировано 3 заметки',
          expect: { 'Из Obsidian/Notes/a.md': true, 'Из Obsidian/Notes/b.md': true, 'Из Obsidian/Top.md': true, 'Из Obsidian/Images/p.png': null },
          name: 'obsidian',
        },
        {
          source: 'Bear — экспорт в Markdown',
          files: [join(dir, 'Поход.textpack'), join(dir, 'bear.zip')],
          target: 'Bear',
          preview: 'Найдено: 3 заметки, 2 вложения, 0 папок',
          done: 'Импортировано 3 заметки',
          skipped: ['Export/Untitled.textbundle: нет text.md'],
          expect: { 'Bear/Поход.md': '# Поход\n\n![](Images/Карта%20маршрута.png)\n', 'Bear/Images/Карта маршрута.png': null, 'Bear/Поездка.md': true },
        },
        {
          source: 'Notion — выгрузка zip',
          files: join(dir, 'Export.zip'),
          target: 'Notion',
          preview: 'Найдено: 2 заметки, 0 вложений, 1 папка',
          done: 'Импортировано 2 заметки',
          expect: { 'Notion/Work.md': '# Work\n\n[Plan](Work/Plan.md)\n', 'Notion/Work/Plan.md': '# Plan\n' },
        },
        {
          source: 'Evernote — файл .enex',
          files: [join(dir, 'shapes.enex'), join(dir, 'sample.enex')],
          target: 'Evernote',
          preview: 'Найдено: 5 заметок, 5 вложений, 0 папок',
          done: 'Импортировано 5 заметок',
          skipped: ['Код: зашифрованный фрагмент Evernote не расшифрован, он оставлен в заметке как есть'],
          expect: { 'Evernote/Покупки.md': true, 'Evernote/Код.md': true },
          name: 'evernote',
        },
        {
          source: 'Просто папка с .md',
          files: join(dir, 'Папка'),
          folder: true,
          preview: 'Найдено: 2 заметки, 0 вложений, 1 папка',
          done: 'Импортировано 2 заметки',
          expect: { 'Первая.md': true, 'Вложенная/Вторая.md': 'вторая' },
        },
      ];
      try {
        for (const item of cases) {
          await withPage(env, { seed: seedVault, seedArg: { root: ROOT } }, async ({ page, errors }) => {
            await openImport(env, page);
            const preview = await throughPreview(page, item, item.name ?? null);
            check(preview === item.preview, `${item.source}: preview ${preview}`);
            const done = await runToResult(page);
            check(done === item.done, `${item.source}: result ${done}`);
            const skipped = page.getByText('Показать пропущенные');
            if (item.skipped) {
              await skipped.click();
              const listed = await page.locator('.pa-tertiary-mono').allTextContents();
              for (const text of item.skipped) check(listed.includes(text), `${item.source}: skipped ${JSON.stringify(listed)}`);
            } else check((await skipped.count()) === 0, `${item.source}: no skipped list`);
            if (item.name) await shot(page, `${item.name}-done`);
            const files = await filesBelow(page, ROOT);
            for (const [path, text] of Object.entries(item.expect)) {
              check(path in files, `${item.source}: ${path} missing in ${JSON.stringify(Object.keys(files))}`);
              if (typeof text === 'string') check(files[path] === text, `${item.source}: ${path} holds ${JSON.stringify(files[path])}`);
            }
            if (item.source.startsWith('Просто')) {
              check(/^---\ntags: \[x\]\nid: .+\n---\n\n# Первая\n$/s.test(files['Первая.md']), `blank line kept: ${JSON.stringify(files['Первая.md'])}`);
            }
            // The vault's own notes are untouched, and the list shows what came in.
            check(files['Работа/План.md'] === '# План\n\nсобрать отчёт', `${item.source}: vault note changed`);
            await page.getByRole('button', { name: 'Готово' }).click();
            check((await page.evaluate(() => globalThis.__pernokaDebug.controller.getState().route.name)) === 'list', 'done leads to the list');
            check(errors.length === 0, errors.join('\n'));
          });
        }
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    },
  },
  {
    name: '"Выбрать папку" picks the folder in the host\'s dialog and reads it through the host in batches, keeping its structure',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      // Runs in the page: the vault of seedVault, and beside it the folder to import.
      const seed = ({ root }) => {
        const host = globalThis.__fakeHost;
        host.fs.addFile(`${root}/Работа/План.md`, '# План\n\nсобрать отчёт');
        host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
        const fs = host.fs;
        const vault = '/home/user/Документы/MyVault';
        fs.addFile(`${vault}/Top.md`, '# Top\n\nсм. [[a]]');
        fs.addFile(`${vault}/Notes/a.md`, '# A');
        fs.addFile(`${vault}/Notes/Глубже/b.md`, '# B');
        fs.addFile(`${vault}/Images/p.png`, new Uint8Array([137, 80, 78, 71]));
        fs.addFile(`${vault}/.obsidian/app.json`, '{}');
      };
      await withPage(env, { seed, seedArg: { root: ROOT } }, async ({ page, errors }) => {
        await openImport(env, page);
        await page.getByRole('button', { name: 'Obsidian — папка vault' }).click();
        await page.getByRole('button', { name: 'Продолжить' }).click();
        await shot(page, 'host-folder-files');
        // A folder the host refuses: its reason, and the step stays.
        await page.evaluate(() => globalThis.__fakeHost.dialogAnswers.push('/home'));
        await page.getByRole('button', { name: 'Выбрать папку' }).click();
        await page.getByText('/home — в нём лежит /home/user; выберите папку внутри него').waitFor();
        check((await page.getByRole('button', { name: 'Выбрать файлы' }).count()) === 1, 'still on the files step');
        // A cancelled dialog changes nothing.
        await page.waitForFunction(() => !document.querySelector('.p-btn[aria-busy="true"]'));
        await page.getByRole('button', { name: 'Выбрать папку' }).click();
        await page.waitForFunction(() => !document.querySelector('.p-btn[aria-busy="true"]'));
        check((await page.getByRole('button', { name: 'Выбрать файлы' }).count()) === 1, 'a cancel stays on the files step');

        const before = await page.evaluate(() => globalThis.__fakeHost.calls.length);
        await page.evaluate(() => globalThis.__fakeHost.dialogAnswers.push('/home/user/Документы/MyVault'));
        await page.getByRole('button', { name: 'Выбрать папку' }).click();
        const preview = await previewLine(page);
        check(preview === 'Найдено: 3 заметки, 1 вложение, 3 папки', `preview ${preview}`);
        // The requests about the picked folder (the vault's own reads go on beside them): one dialog, one
        // tree, one batch of files, never a request per file, and the service folder unread.
        const asked = await page.evaluate(
          (from) =>
            globalThis.__fakeHost.calls
              .slice(from)
              .filter((call) => call.command.startsWith('plugin:dialog') || JSON.stringify(call.args).includes('MyVault'))
              .map((call) => call.command),
          before,
        );
        check(
          JSON.stringify(asked) === JSON.stringify(['plugin:dialog|open_import_folder', 'plugin:fs|read_tree', 'plugin:fs|read_files']),
          `host requests ${JSON.stringify(asked)}`,
        );
        const read = await page.evaluate(() => globalThis.__fakeHost.calls.filter((call) => call.command === 'plugin:fs|read_files').at(-1).args.paths);
        check(!read.some((path) => path.includes('/.obsidian/')), `read ${JSON.stringify(read)}`);
        await page.getByPlaceholder('В корень').fill('Из Obsidian');
        await shot(page, 'host-folder-preview');
        const done = await runToResult(page);
        check(done === 'Импортировано 3 заметки', `result ${done}`);
        const files = await filesBelow(page, ROOT);
        for (const path of ['Из Obsidian/Top.md', 'Из Obsidian/Notes/a.md', 'Из Obsidian/Notes/Глубже/b.md', 'Из Obsidian/Images/p.png']) {
          check(path in files, `${path} missing in ${JSON.stringify(Object.keys(files))}`);
        }
        check(!Object.keys(files).some((path) => path.includes('.obsidian')), 'the service folder stays out');
        // The picked folder was only read: nothing was written into it.
        const source = await page.evaluate(() => globalThis.__fakeHost.fs.pathsBelow('/home/user/Документы/MyVault'));
        check(source.length === 9, `the picked folder changed: ${JSON.stringify(source)}`);
        await shot(page, 'host-folder-done');
        check(errors.every((error) => /Failed to load resource/.test(error)), errors.join('\n'));
      });
    },
  },
  {
    name: 'a cancel in the middle keeps what was written, lists it, and a failed file shows in the skipped list',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const dir = writeSources();
      try {
        await withPage(env, { seed: seedVault, seedArg: { root: ROOT } }, async ({ page, errors }) => {
          await openImport(env, page);
          // Every write takes a while, and one note cannot be written at all.
          await page.evaluate(() => {
            const host = globalThis.__fakeHost;
            const write = host.commands.vault_write_batch;
            globalThis.__noteWrites = 0;
            // The files of a batch, one after another: a length and the path, a length and the bytes.
            const entriesOf = (body) => {
              const view = new DataView(body.buffer, body.byteOffset, body.byteLength);
              const out = [];
              for (let at = 0; at < body.length; ) {
                const pathLength = view.getUint32(at, true);
                const dataLength = view.getUint32(at + 4 + pathLength, true);
                out.push(body.subarray(at, at + 8 + pathLength + dataLength));
                const data = body.subarray(at + 8 + pathLength, at + 8 + pathLength + dataLength);
                out[out.length - 1].text = new TextDecoder().decode(data);
                at += 8 + pathLength + dataLength;
              }
              return out;
            };
            host.override('vault_write_batch', async (args, request) => {
              const entries = entriesOf(request.body);
              await new Promise((done) => setTimeout(done, 40 * entries.length));
              const answers = new Array(entries.length);
              const rest = [];
              for (const [i, entry] of entries.entries()) {
                // The second note written cannot be, with the host's own kind of failure.
                if (entry.text.startsWith('# Заметка ') && ++globalThis.__noteWrites === 2) {
                  globalThis.__failedNote = `${entry.text.slice(2).trim()}.md`;
                  answers[i] = { error: `${globalThis.__failedNote}: Permission denied (os error 13)` };
                } else rest.push(i);
              }
              if (rest.length > 0) {
                const body = new Uint8Array(rest.reduce((sum, i) => sum + entries[i].length, 0));
                let at = 0;
                for (const i of rest) {
                  body.set(entries[i], at);
                  at += entries[i].length;
                }
                const written = await write(args, { ...request, body });
                rest.forEach((i, k) => (answers[i] = written[k]));
              }
              return answers;
            });
          });
          await throughPreview(page, { source: 'Просто папка с .md', files: join(dir, 'Много'), folder: true, target: 'Много' });
          await page.getByRole('button', { name: 'Импортировать' }).click();
          await page.getByRole('progressbar', { name: 'Импортируем' }).waitFor();
          await page.waitForFunction(() => /Импортируем · ([5-9]|\d\d) из 60 файлов/.test(document.querySelector('[aria-live]')?.textContent ?? ''));
          await shot(page, 'running');
          await page.getByRole('button', { name: 'Отменить импорт' }).click();
          await page.getByRole('button', { name: 'Готово' }).waitFor({ timeout: 10000 });
          const text = await page.locator('.pa-page > p.pa-muted').first().textContent();
          const match = /^Импортировано (\d+) · Пропущено 1 — показать$/.exec(text ?? '');
          check(match !== null, `result ${text}`);
          const imported = Number(match[1]);
          check(imported > 3 && imported < 59, `imported ${imported} before the cancel`);
          await page.getByText('Показать пропущенные').click();
          const listed = await page.locator('.pa-tertiary-mono').allTextContents();
          const failedNote = await page.evaluate(() => globalThis.__failedNote);
          check(listed.length === 1 && listed[0] === `${failedNote}: ${failedNote}: Permission denied (os error 13)`, `skipped ${JSON.stringify(listed)}`);
          await shot(page, 'cancelled');
          const written = Object.keys(await filesBelow(page, `${ROOT}/Много`)).filter((path) => path.endsWith('.md'));
          check(written.length === imported, `${written.length} notes on disk, ${imported} counted`);
          // The index lists what was written, and nothing more.
          const listedNotes = await page.evaluate(() =>
            globalThis.__pernokaDebug.controller.getState().notes.filter((note) => note.path.startsWith('Много/')).length,
          );
          check(listedNotes === imported, `${listedNotes} notes in the state`);
          check(errors.every((error) => /Permission denied|Failed to load resource/.test(error)), errors.join('\n'));
        });
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    },
  },
  {
    name: 'onboarding opens the wizard, and an import without a vault asks for its folder first',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const dir = writeSources();
      const folder = '/home/user/Новые';
      try {
        await withPage(env, { seed: (root) => globalThis.__fakeHost.fs.addDir(root), seedArg: folder }, async ({ page, errors }) => {
          await page.emulateMedia({ reducedMotion: 'reduce' });
          await page.setViewportSize({ width: 1000, height: 800 });
          await page.goto(`${env.baseUrl}/`);
          await page.getByRole('button', { name: 'Перенести из Bear, Obsidian или Notion' }).click();
          await page.getByRole('heading', { name: 'Импорт заметок' }).waitFor();
          await throughPreview(page, { source: 'Notion — выгрузка zip', files: join(dir, 'Export.zip') });
          await page.getByText('Заметкам нужна папка', { exact: false }).waitFor();
          await shot(page, 'onboarding-needs-folder');
          await page.evaluate((root) => globalThis.__fakeHost.dialogAnswers.push(root), folder);
          const done = await runToResult(page);
          check(done === 'Импортировано 2 заметки', `result ${done}`);
          const files = await filesBelow(page, folder);
          check(files['Work.md'] === '# Work\n\n[Plan](Work/Plan.md)\n' && 'Work/Plan.md' in files, `files ${JSON.stringify(files)}`);
          // Back leaves the wizard.
          await page.getByRole('button', { name: 'Назад' }).click();
          check((await page.getByRole('heading', { name: 'Импорт заметок' }).count()) === 0, 'back leaves the wizard');
          check(errors.length === 0, errors.join('\n'));
        });
      } finally {
        rmSync(dir, { recursive: true, force: true });
      }
    },
  },
  {
    name: 'a file opened from the system goes into the picked folder and opens; one that is not a note says so',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed: seedVault, seedArg: { root: ROOT } }, async ({ page, errors }) => {
        await page.setViewportSize({ width: 1000, height: 800 });
        await page.goto(`${env.baseUrl}/`);
        await booted(page);
        await page.evaluate(() => globalThis.__fakeHost.openFiles({ '/home/user/Загрузки/Письмо.MARKDOWN': '# Письмо\n\nтекст' }));
        await page.getByRole('heading', { name: 'Куда сохранить «Письмо.MARKDOWN»' }).waitFor();
        await shot(page, 'opened-file-picker');
        await page.getByRole('treeitem', { name: 'Работа' }).click();
        await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().route.name === 'note');
        const route = await page.evaluate(() => globalThis.__pernokaDebug.controller.getState().route);
        const files = await filesBelow(page, ROOT);
        check(files['Работа/Письмо.md'] === '# Письмо\n\nтекст', `opened file on disk: ${JSON.stringify(files)}`);
        check(JSON.stringify(route).includes('Письмо.md'), `opened ${JSON.stringify(route)}`);

        // A file that cannot be written says the import's error instead of nothing.
        await page.evaluate(() =>
          globalThis.__fakeHost.override('vault_write_batch', () => [{ error: 'Работа/Ответ.md: No space left on device (os error 28)' }]),
        );
        await page.evaluate(() => globalThis.__fakeHost.openFiles({ '/home/user/Загрузки/Ответ.md': '# Ответ' }));
        await page.getByRole('heading', { name: 'Куда сохранить «Ответ.md»' }).waitFor();
        await page.getByRole('treeitem', { name: 'Работа' }).click();
        await page.getByText('Не удалось импортировать: Ответ.md: Работа/Ответ.md: No space left on device (os error 28)').waitFor();
        await shot(page, 'opened-file-failed');
        await page.evaluate(() => globalThis.__fakeHost.override('vault_write_batch', null));

        await page.evaluate(() => globalThis.__fakeHost.openFiles({ '/home/user/Загрузки/отчёт.pdf': '%PDF' }));
        await page.getByText('«отчёт.pdf» — не заметка: открыть можно только файлы .md, .markdown и .txt').waitFor();
        check((await page.getByRole('heading', { name: /Куда сохранить/ }).count()) === 0, 'no picker for a pdf');
        await shot(page, 'opened-not-a-note');
        check(errors.every((error) => /Failed to load resource/.test(error)), errors.join('\n'));
      });
    },
  },
];
