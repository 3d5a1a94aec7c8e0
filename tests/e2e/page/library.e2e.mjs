// The library screens in Chromium against the fake host with a seeded vault: each screen at 800 and
// 1400 px in the light and the dark theme (screenshots in test-results/library, to be looked at), and
// the road of a user through them: a folder created and a note dragged onto it, a tag renamed and the
// rename undone, search with each chip, an image opened, archive and trash with restores, a clashing
// name on restore, the trash emptied, and a version restored.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { check, repo, vaultOpened, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const outDir = join(repo, 'test-results/library');
const PNG_IMAGE =
  'iVBORw0KGgoAAAANSUhEUgAAAEAAAAAwCAIAAAAuKetIAAAAv0lEQVR4nO3a4UYDAACF0e+x7+NkJpNMMpkkk8knmUmSyWQmSZJM+tlTTC5xHuPgQarhINVwmGp4mGo4SjU8SjU8TjUcpxqepBqephpOUg3PUg2nqYbnqYYXqYaXqYazVMOrVMN5quF1qqGphjephrephotUw2Wq4V2q4X2q4UOq4WOq4SrV8CnVcJ1q+JxquEk13KYavqQavqYavqUavqcafqQafqYafqUa7lINv1MNf1KNP98a/9ljuPePsVe/U0dx6XB9v38AAAAASUVORK5CYII=';

/** A vault of two folders, tagged notes (one pinned, one archived), an image and the onboarding passed. */
function seedVault({ root, theme, png }) {
  const host = globalThis.__fakeHost;
  const note = (path, text) => host.fs.addFile(`${root}/${path}`, text);
  host.fs.addDir(`${root}/Работа`);
  host.fs.addDir(`${root}/Работа/Отчёты`);
  host.fs.addDir(`${root}/Дом`);
  note('Работа/План.md', '# План\n\nсобрать отчёт к пятнице #работа\n\n- [ ] позвонить');
  note('Работа/Отчёты/Квартал.md', '# Квартал\n\nцифры за третий квартал #работа/отчёты');
  note('Дом/Покупки.md', '---\npinned: true\n---\n# Покупки\n\nхлеб, молоко, яблоки #дом');
  note('Идеи.md', '# Идеи\n\nтихая комната для мыслей, ссылка на [[План]] #идеи');
  note('Старое.md', '---\narchived: true\n---\n# Старое\n\nдавно забытая мысль');
  note('Черновик.md', 'просто строка без заголовка');
  const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
  host.fs.addFile(`${root}/Images/снимок.png`, bytes);
  host.fs.addFile(`${root}/Audio/голос.mp3`, new Uint8Array([1, 2, 3]));
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
  if (theme) localStorage.setItem('pernoka.appearance', JSON.stringify({ theme }));
}

const seedArg = (theme) => ({ root: ROOT, theme, png: PNG_IMAGE });

async function booted(page) {
  await vaultOpened(page);
}

async function open(env, page, width) {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width, height: 800 });
  await page.goto(`${env.baseUrl}/`);
  await booted(page);
  await page.evaluate(() => document.fonts.ready);
}

const ctl = (page, body, arg) => page.evaluate(body, arg);
const state = (page) => ctl(page, () => globalThis.__pernokaDebug.controller.getState());
const navigate = (page, route) => ctl(page, (r) => globalThis.__pernokaDebug.controller.navigate(r), route);

async function waitFor(page, predicate, arg, message) {
  try {
    await page.waitForFunction(predicate, arg, { timeout: 5000 });
  } catch {
    throw new Error(message);
  }
}

/** The screens photographed at each width and theme: how to get there and what must be on screen. */
const SCREENS = [
  ['list', (page) => navigate(page, { name: 'list' }), '.pa-row'],
  ['folder', (page) => ctl(page, () => globalThis.__pernokaDebug.controller.openFolder('Работа')), '.pa-row'],
  ['attachments', (page) => ctl(page, () => globalThis.__pernokaDebug.controller.openFolder('Images')), '.p-row'],
  ['search', async (page) => {
    await navigate(page, { name: 'search' });
    await ctl(page, () => globalThis.__pernokaDebug.controller.setQuery('отчёт'));
  }, '.pa-hit__mark'],
  ['archive', (page) => navigate(page, { name: 'archive' }), '.pa-row'],
  ['trash', async (page) => {
    await ctl(page, () => globalThis.__pernokaDebug.controller.trashNote('Черновик.md'));
    await navigate(page, { name: 'trash' });
  }, '.pa-row__action'],
  ['versions', async (page) => {
    await ctl(page, async () => {
      const c = globalThis.__pernokaDebug.controller;
      const record = c.vaultRef.metaOf('Идеи.md');
      await c.versions.push(record.id, '# Идеи\n\nшумная комната\nещё строка', 'ноутбук');
      await c.versions.push(record.id, '# Идеи\n\nтихая комната для мыслей, ссылка на [[План]] #идеи\nлишнее', 'телефон', true);
    });
    await navigate(page, { name: 'versions', noteId: 'Идеи.md' });
  }, '.p-diff__line'],
  ['debug', async (page) => {
    await navigate(page, { name: 'list' });
    await ctl(page, () => globalThis.__pernokaDebug.controller.toggleDebug(true));
  }, '.pa-debug-cell'],
];

export const tests = [
  {
    name: 'each library screen at 800 and 1400 px in the light and the dark theme',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      for (const theme of ['paper', 'ink']) {
        for (const width of [800, 1400]) {
          await withPage(env, { seed: seedVault, seedArg: seedArg(theme) }, async ({ page, errors }) => {
            await open(env, page, width);
            for (const [name, go, marker] of SCREENS) {
              await go(page);
              await waitFor(page, (selector) => document.querySelector(selector) !== null, marker, `${name} at ${width} px shows no ${marker}`);
              await page.waitForTimeout(150);
              await writeFile(join(outDir, `library-${name}-${theme}-${width}.png`), await page.screenshot());
              if (name === 'debug') await ctl(page, () => globalThis.__pernokaDebug.controller.toggleDebug(false));
            }
            if (width === 800) {
              await navigate(page, { name: 'list' });
              await ctl(page, () => globalThis.__pernokaDebug.controller.toggleLibrary(true));
              await waitFor(page, () => document.querySelector('.p-drawer .pa-library, .pa-library [role=tree]') !== null, null, 'no library drawer');
              await page.waitForTimeout(200);
              await writeFile(join(outDir, `library-drawer-${theme}-${width}.png`), await page.screenshot());
            }
            check(errors.length === 0, `${theme} ${width}: ${errors.join('; ')}`);
          });
        }
      }
    },
  },
  {
    name: 'a folder is created in the library, a note dragged onto it, and a tag renamed and the rename undone',
    async run(env) {
      await withPage(env, { seed: seedVault, seedArg: seedArg('paper') }, async ({ page, errors }) => {
        await open(env, page, 1400);
        await page.getByRole('button', { name: 'Новая папка' }).click();
        await page.getByRole('dialog').getByRole('textbox').fill('Проекты');
        await page.getByRole('dialog').getByRole('button', { name: 'Создать' }).click();
        await waitFor(page, () => [...document.querySelectorAll('[role=treeitem]')].some((el) => el.textContent.includes('Проекты')), null, 'no new folder in the tree');
        check(await page.evaluate((root) => globalThis.__fakeHost.fs.isDir(`${root}/Проекты`), ROOT), 'the folder is not on disk');

        await ctl(page, () => globalThis.__pernokaDebug.controller.setScope('all'));
        const row = page.locator('.pa-row', { hasText: 'Идеи' });
        const target = page.locator('[role=treeitem]', { hasText: 'Проекты' });
        await row.dragTo(target);
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().notes.some((n) => n.path === 'Проекты/Идеи.md'), null, 'the dragged note did not move');

        // A folder dropped on its own parent is refused: nothing moves.
        await page.locator('[role=treeitem]', { hasText: 'Работа' }).first().click();
        await page.locator('[role=treeitem]', { hasText: 'Отчёты' }).dragTo(page.locator('[role=treeitem]', { hasText: 'Работа' }).first());
        await page.waitForTimeout(300);
        const nested = await ctl(page, () => globalThis.__pernokaDebug.controller.getState().notes.some((n) => n.path === 'Работа/Отчёты/Квартал.md'));
        check(nested, 'a folder dropped on its own parent moved');
        // Dropped on "Все заметки" it moves to the root.
        await page.locator('[role=treeitem]', { hasText: 'Отчёты' }).dragTo(page.getByRole('button', { name: /^Все заметки/ }));
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().notes.some((n) => n.path === 'Отчёты/Квартал.md'), null, 'the folder did not move to the root');

        await page.locator('[role=treeitem]', { hasText: '#дом' }).click({ button: 'right' });
        await page.getByRole('menuitem', { name: 'Переименовать' }).click();
        const field = page.getByRole('dialog').getByRole('textbox');
        await field.fill('хозяйство');
        await page.getByRole('dialog').getByRole('button', { name: 'Переименовать' }).click();
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().tags.some((t) => t.tag === 'хозяйство'), null, 'the tag was not renamed');
        await page.getByRole('button', { name: 'Отменить' }).first().click();
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().tags.some((t) => t.tag === 'дом'), null, 'the undo did not bring the tag back');
        check(errors.length === 0, errors.join('; '));
      });
    },
  },
  {
    name: 'search with each chip rewrites the box; an empty result names the filter to remove',
    async run(env) {
      await withPage(env, { seed: seedVault, seedArg: seedArg('paper') }, async ({ page, errors }) => {
        await open(env, page, 1400);
        await page.getByRole('searchbox', { name: 'Поиск' }).first().fill('к');
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().route.name === 'search', null, 'typing did not open search');
        const box = page.locator('.pa-search__head input');
        await box.fill('');
        const cases = [
          ['#работа', 'tag:работа'],
          ['с задачей', 'has:todo'],
          ['с картинкой', 'has:image'],
          ['с файлом', 'has:file'],
          ['со ссылкой', 'has:link'],
        ];
        for (const [chip, text] of cases) {
          await page.getByRole('button', { name: chip, exact: true }).click();
          const value = await box.inputValue();
          check(value.includes(text), `${chip}: box reads ${JSON.stringify(value)}`);
          await page.getByRole('button', { name: chip, exact: true }).click();
          check(!(await box.inputValue()).includes(text), `${chip}: a second click leaves ${await box.inputValue()}`);
        }
        await box.fill('квартал tag:дом');
        await waitFor(page, () => document.body.textContent.includes('Попробуйте снять фильтр: Тег: #дом'), null, 'no filter hint in the empty result');
        await box.fill('отчёт');
        await waitFor(page, () => document.querySelector('.pa-hit__mark') !== null, null, 'no highlighted hit');
        await box.press('Enter');
        check((await state(page)).recentQueries[0] === 'отчёт', 'Enter did not keep the query');
        await box.press('Escape');
        check((await state(page)).route.name !== 'search', 'Escape did not leave search');
        check(errors.length === 0, errors.join('; '));
      });
    },
  },
  {
    name: 'an image of the attachment folder opens in the viewer and a long drag closes it',
    async run(env) {
      await withPage(env, { seed: seedVault, seedArg: seedArg('paper') }, async ({ page, errors }) => {
        await open(env, page, 1400);
        await page.locator('[role=treeitem]', { hasText: 'Images' }).click();
        await page.getByText('снимок.png').click();
        const viewer = page.getByRole('dialog', { name: 'Images/снимок.png' });
        await viewer.waitFor({ timeout: 5000 });
        const box = await viewer.boundingBox();
        await page.mouse.move(box.width / 2, 300);
        await page.mouse.down();
        await page.mouse.move(box.width / 2, 419);
        await page.mouse.up();
        check((await viewer.count()) === 1, 'a drag of 119 px closed the viewer');
        await page.mouse.move(box.width / 2, 300);
        await page.mouse.down();
        await page.mouse.move(box.width / 2, 420);
        await page.mouse.up();
        await waitFor(page, () => document.querySelector('.pa-viewer') === null, null, 'a drag of 120 px left the viewer open');
        check(errors.length === 0, errors.join('; '));
      });
    },
  },
  {
    name: 'archive and restore, trash and restore beside a clashing name, empty the trash, restore a version',
    async run(env) {
      await withPage(env, { seed: seedVault, seedArg: seedArg('paper') }, async ({ page, errors }) => {
        await open(env, page, 1400);
        const notes = async () => (await state(page)).notes;
        await page.locator('.pa-row', { hasText: 'Покупки' }).click({ button: 'right' });
        await page.getByRole('menuitem', { name: 'В архив' }).click();
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().notes.some((n) => n.title === 'Покупки' && n.archived), null, 'not archived');
        await page.getByRole('button', { name: 'Архив' }).click();
        await page.locator('.pa-row', { hasText: 'Покупки' }).click({ button: 'right' });
        await page.getByRole('menuitem', { name: 'Вернуть из архива' }).click();
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().notes.some((n) => n.title === 'Покупки' && !n.archived), null, 'not restored from the archive');

        await navigate(page, { name: 'list' });
        await page.locator('.pa-row', { hasText: 'Идеи' }).click({ button: 'right' });
        await page.getByRole('menuitem', { name: 'Удалить' }).click();
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().trash.length === 1, null, 'not in the trash');
        // Another note takes the name before the restore.
        await ctl(page, async (root) => {
          globalThis.__fakeHost.fs.addFile(`${root}/Идеи.md`, '# Идеи\n\nновые');
          await globalThis.__pernokaDebug.controller.rescanVault();
        }, ROOT);
        await page.getByRole('button', { name: 'Корзина' }).click();
        await page.getByRole('button', { name: 'Восстановить' }).first().click();
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().trash.length === 0, null, 'not restored from the trash');
        const ideas = (await notes()).filter((n) => n.path.startsWith('Идеи'));
        check(ideas.length === 2, `restoring beside a clashing name: ${ideas.map((n) => n.path).join(', ')}`);

        await ctl(page, () => globalThis.__pernokaDebug.controller.trashNote('Черновик.md'));
        await page.getByRole('button', { name: 'Очистить корзину' }).click();
        await page.getByRole('dialog').getByRole('button', { name: 'Очистить', exact: true }).click();
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().trash.length === 0, null, 'the trash was not emptied');
        check((await page.getByRole('button', { name: 'Очистить корзину' }).count()) === 0, 'the empty-trash button shows on an empty trash');

        await ctl(page, async () => {
          const c = globalThis.__pernokaDebug.controller;
          await c.versions.push(c.vaultRef.metaOf('Работа/План.md').id, '# План\n\nстарый план', 'ноутбук');
        });
        await navigate(page, { name: 'versions', noteId: 'Работа/План.md' });
        await page.getByRole('button', { name: 'Восстановить эту версию' }).click();
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().notes.some((n) => n.path === 'Работа/План.md' && n.body.includes('старый план')), null, 'the version was not restored');
        check(errors.length === 0, errors.join('; '));
      });
    },
  },
];
