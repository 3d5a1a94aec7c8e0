// The note editor mounted on a note with every construct of the dialect, in Chromium under the host's
// content security policy: code languages arrive as chunks of their own, typing reaches the editor's
// callbacks, and the paper and graphite themes look as in the reference images.
//   UPDATE_EDITOR_REFS=1 node tests/e2e/page/run.mjs editor   (rewrites the references)
import { existsSync } from 'node:fs';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { compareImages } from '../ui-kit-compare.mjs';
import { recordViolations, serveEditorPage } from './editor-page.mjs';
import { check, repo, withPage } from './harness.mjs';

const refDir = join(repo, 'tests/e2e/page/editor-ref');
const failDir = join(repo, 'test-results/editor');
const updating = process.env.UPDATE_EDITOR_REFS === '1';

let served;
async function editorPage(env) {
  served ??= serveEditorPage(join(env.work, 'editor-page'));
  return served;
}

/** Opens the page and waits for the editor, its fonts and the grammars of the fixture's code blocks. */
async function open(page, site, query) {
  const scripts = new Set();
  page.on('request', (request) => {
    const path = new URL(request.url()).pathname;
    if (path.endsWith('.js')) scripts.add(path.slice(1));
  });
  await page.addInitScript(recordViolations);
  await page.setViewportSize({ width: 900, height: 2400 });
  await page.goto(`${site.baseUrl}/?${query}`);
  await page.waitForSelector('.cm-content');
  await page.evaluate(() => document.fonts.ready);
  await page.waitForFunction(
    () => {
      const line = (start) => [...document.querySelectorAll('.cm-line')].find((el) => el.textContent.startsWith(start));
      return line('const answer')?.querySelector('span') && line('def area')?.querySelector('span');
    },
    null,
    { timeout: 10000 },
  );
  return scripts;
}

async function matchesReference(page, name, png) {
  const refFile = join(refDir, `${name}.png`);
  if (updating || !existsSync(refFile)) {
    await mkdir(updating ? refDir : failDir, { recursive: true });
    await writeFile(updating ? refFile : join(failDir, `${name}.png`), png);
    check(updating, `${name}: no reference image (run with UPDATE_EDITOR_REFS=1)`);
    return;
  }
  const result = await compareImages(page, await readFile(refFile), png);
  if (!result.same) {
    await mkdir(failDir, { recursive: true });
    await writeFile(join(failDir, `${name}.actual.png`), png);
    if (result.diff) await writeFile(join(failDir, `${name}.diff.png`), result.diff);
  }
  check(result.same, `${name}: ${result.reason} (see ${failDir})`);
}

export const tests = [
  {
    name: 'code languages load as chunks of their own under the host policy, once a block names them',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        const loaded = await open(page, site, 'theme=paper');
        const entry = site.scripts.filter((file) => /index-[\w-]+\.js$/.test(file));
        const lazy = [...loaded].filter((file) => !entry.includes(file));
        check(lazy.length >= 1, `no language chunk was loaded: ${[...loaded].join(', ')}`);
        check(site.scripts.length > loaded.size, 'every chunk was loaded, not only those the note names');
        const plain = await page.evaluate(() =>
          [...document.querySelectorAll('.cm-line')].find((el) => el.textContent.startsWith('print(')).querySelectorAll('span').length,
        );
        check(plain === 0, 'a block named "py" was highlighted');
        const violations = await page.evaluate(() => globalThis.__violations);
        check(violations.length === 0, `policy violations: ${violations.join(', ')}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'typing reaches the text and the change callback; the type settings sit on the editor',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, 'theme=paper');
        await page.evaluate(() => globalThis.__editor.focus());
        await page.evaluate(() => {
          const view = globalThis.__editor.view;
          view.dispatch({ selection: { anchor: view.state.doc.length } });
        });
        await page.keyboard.type('Новая строка #тег');
        const seen = await page.evaluate(() => ({
          tail: globalThis.__editor.view.state.doc.toString().slice(-17),
          changes: globalThis.__changes,
          fontSize: getComputedStyle(document.querySelector('.cm-editor')).getPropertyValue('--p-fs'),
          face: getComputedStyle(document.querySelector('.cm-content')).fontFamily,
        }));
        check(seen.tail === 'Новая строка #тег', `text ends with ${JSON.stringify(seen.tail)}`);
        check(seen.changes === 17, `${seen.changes} changes reported for 17 keys`);
        check(seen.fontSize.trim() === '16.00px', `--p-fs ${seen.fontSize}`);
        check(seen.face.includes('Golos Text'), `face ${seen.face}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  ...['paper', 'graphite'].map((theme) => ({
    name: `the fixture note in the ${theme} theme looks as in the reference image`,
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, `theme=${theme}`);
        const png = await page.screenshot({ animations: 'disabled' });
        await matchesReference(page, `editor-${theme}`, png);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  })),
];
