// Browser tests of the design system on the kit's demo page, in Debian's Chromium:
// the fonts are bundled and load without network, the token cascade resolves as designed,
// and every theme × accent × density looks as in the committed reference images.
//   node --test tests/e2e/ui-kit.test.mjs
//   UPDATE_UI_REFS=1 node --test tests/e2e/ui-kit.test.mjs   (rewrites the references)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { buildKitPage, serve, chromiumArgs, repoRoot } from './ui-kit-page.mjs';
import { compareImages } from './ui-kit-compare.mjs';

const refDir = path.join(repoRoot, 'tests/e2e/ui-kit-ref');
const updating = process.env.UPDATE_UI_REFS === '1';

let outDir;
let server;
let browser;
const foreignRequests = [];

before(async () => {
  outDir = await buildKitPage();
  server = await serve(outDir);
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: chromiumArgs });
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (outDir) fs.rmSync(outDir, { recursive: true, force: true });
});

async function openPage(query, { reducedMotion = 'reduce', viewport = { width: 1280, height: 900 } } = {}) {
  const context = await browser.newContext({ viewport, reducedMotion, deviceScaleFactor: 1 });
  // The page must not reach anything but its own assets.
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith(server.url)) return route.continue();
    foreignRequests.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${server.url}?${query}`);
  await page.evaluate(() => document.fonts.ready);
  return { page, errors, close: () => context.close() };
}

test('the build bundles exactly the interface font files, as woff2, with no outside address', () => {
  const assets = fs.readdirSync(path.join(outDir, 'assets'));
  const fonts = assets.filter((name) => name.endsWith('.woff2'));
  const count = (prefix) => fonts.filter((name) => name.startsWith(prefix)).length;
  assert.equal(count('golos-text-'), 16);
  assert.equal(count('source-serif-4-'), 16);
  assert.equal(count('jetbrains-mono-'), 6);
  assert.equal(fonts.length, 38);
  assert.equal(assets.filter((name) => /\.(woff|ttf)$/.test(name)).length, 0);
  assert.ok(assets.some((name) => /^pernoka-.*\.svg$/.test(name)), 'brand mark is an asset of its own');
  const css = assets.filter((name) => name.endsWith('.css')).map((name) => fs.readFileSync(path.join(outDir, 'assets', name), 'utf8'));
  assert.equal(css.length, 1);
  assert.doesNotMatch(css[0], /url\((?!\/assets\/|data:)/);
});

test('the three families load from the page itself, Latin and Cyrillic alike', async () => {
  const { page, errors, close } = await openPage('theme=paper');
  const loaded = await page.evaluate(async () => {
    const faces = ['400 16px "Golos Text"', '700 16px "Golos Text"', 'italic 600 17px "Source Serif 4"', '500 13px "JetBrains Mono"'];
    const out = {};
    for (const face of faces) out[face] = (await document.fonts.load(face, 'Ая Zz')).length;
    return out;
  });
  for (const [face, files] of Object.entries(loaded)) assert.ok(files >= 2, `${face}: ${files} subset files`);
  assert.deepEqual(errors, []);
  assert.deepEqual(foreignRequests, []);
  await close();
});

test('the token cascade resolves themes, accents, subtrees, density and typeface', async () => {
  const { page, close } = await openPage('theme=paper');
  const read = (setup) =>
    page.evaluate((setup) => {
      const root = document.documentElement;
      for (const name of ['data-theme', 'data-accent', 'data-density', 'data-typeface']) root.removeAttribute(name);
      for (const [name, value] of Object.entries(setup.root)) root.setAttribute(name, value);
      const probe = document.createElement('div');
      for (const [name, value] of Object.entries(setup.probe ?? {})) probe.setAttribute(name, value);
      document.body.append(probe);
      const token = (el, name) => {
        const scratch = document.createElement('span');
        scratch.style.color = `var(${name})`;
        el.append(scratch);
        const value = getComputedStyle(scratch).color;
        scratch.remove();
        return value;
      };
      const rootStyle = getComputedStyle(root);
      const out = {
        accent: token(probe, '--accent'),
        soft: token(probe, '--accent-soft'),
        onSoft: token(probe, '--accent-on-soft'),
        hover: token(probe, '--accent-hover'),
        ring: token(probe, '--focus-ring'),
        bg: token(probe, '--bg'),
        rowH: rootStyle.getPropertyValue('--row-h').trim(),
        controlH: rootStyle.getPropertyValue('--control-h').trim(),
        editorFamily: rootStyle.getPropertyValue('--editor-font-family').trim(),
        editorSize: (() => {
          const s = document.createElement('span');
          s.style.fontSize = 'var(--editor-font-size)';
          s.style.lineHeight = 'var(--editor-line-height)';
          s.style.fontFamily = 'var(--editor-font-family)';
          root.append(s);
          const cs = getComputedStyle(s);
          const r = [cs.fontSize, cs.lineHeight, cs.fontFamily];
          s.remove();
          return r;
        })(),
      };
      probe.remove();
      return out;
    }, setup);

  const bare = await read({ root: {} });
  assert.equal(bare.accent, 'rgb(181, 80, 60)');
  assert.equal(bare.hover, 'rgb(156, 67, 47)');
  assert.equal(bare.bg, 'rgb(251, 250, 247)');
  assert.equal(bare.rowH, '74px');

  const ink = await read({ root: { 'data-theme': 'ink' } });
  assert.deepEqual([ink.accent, ink.soft, ink.onSoft], ['rgb(208, 118, 91)', 'rgba(208, 118, 91, 0.18)', 'rgb(240, 185, 164)']);
  assert.equal(ink.bg, 'rgb(0, 0, 8)');

  const blueberryPaper = await read({ root: { 'data-theme': 'paper', 'data-accent': 'blueberry' } });
  assert.equal(blueberryPaper.accent, 'rgb(76, 107, 148)');
  assert.notEqual(blueberryPaper.hover, 'rgb(156, 67, 47)', 'the fixed hover belongs to garnet only');

  const slateInGraphite = await read({ root: { 'data-theme': 'graphite', 'data-accent': 'garnet' }, probe: { 'data-accent': 'slate' } });
  assert.deepEqual(
    [slateInGraphite.accent, slateInGraphite.soft, slateInGraphite.onSoft],
    ['rgb(155, 148, 138)', 'rgba(155, 148, 138, 0.18)', 'rgb(203, 197, 187)'],
  );
  assert.match(slateInGraphite.ring, /^color\(srgb 0\.6078\d* 0\.5803\d* 0\.5411\d* \/ 0\.4\)$|^rgba\(155, 148, 138, 0\.4\)$/);

  const dense = await read({ root: { 'data-density': 'compact', 'data-typeface': 'serif' } });
  assert.equal(dense.rowH, '58px');
  assert.equal(dense.controlH, '36px');
  assert.match(dense.editorSize[2], /^"Source Serif 4"/);
  assert.deepEqual(dense.editorSize.slice(0, 2), ['14.5px', '21.75px']);
  await close();
});

test('reduced motion shortens every duration and stops the press scale', async () => {
  const { page, close } = await openPage('theme=paper', { reducedMotion: 'reduce' });
  const values = await page.evaluate(() => {
    const cs = getComputedStyle(document.documentElement);
    const btn = document.querySelector('.p-btn');
    return {
      base: cs.getPropertyValue('--dur-base').trim(),
      scale: cs.getPropertyValue('--press-scale').trim(),
      transition: getComputedStyle(btn).transitionDuration,
      spin: getComputedStyle(document.querySelector('.p-spinner__svg')).animationIterationCount,
    };
  });
  assert.equal(values.base, '1ms');
  assert.equal(values.scale, '1');
  assert.match(values.transition, /^0\.001s(, 0\.001s)*$/);
  assert.equal(values.spin, '1');
  await close();
});

test('a theme switch crossfades every colour for 200 ms', async () => {
  const { page, close } = await openPage('theme=paper', { reducedMotion: 'no-preference' });
  // Click and read in one go: the attribute lives for 200 ms only.
  const during = await page.evaluate(async () => {
    const ink = [...document.querySelectorAll('[role="radio"]')].find((el) => el.textContent === 'ink');
    ink.click();
    await new Promise((resolve) => requestAnimationFrame(resolve));
    const chevron = getComputedStyle(document.querySelector('.p-tree__chevron'));
    return {
      flag: document.documentElement.hasAttribute('data-theme-crossfade'),
      row: chevron.transitionProperty,
      duration: chevron.transitionDuration,
    };
  });
  assert.equal(during.flag, true);
  assert.equal(during.row, 'background-color, border-color, color, fill, stroke, box-shadow');
  assert.match(during.duration, /^0\.2s/);
  await page.waitForFunction(() => !document.documentElement.hasAttribute('data-theme-crossfade'), null, { timeout: 2000 });
  assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), 'ink');
  await close();
});

const themes = ['paper', 'graphite', 'ink'];
const accents = ['garnet', 'blueberry', 'slate'];
const densities = ['comfortable', 'compact'];
const shots = [];
for (const theme of themes)
  for (const accent of accents)
    for (const density of densities)
      shots.push({ name: `kit-${theme}-${accent}-${density}`, query: `theme=${theme}&accent=${accent}&density=${density}`, fullPage: true });
for (const theme of themes)
  for (const overlay of ['modal', 'sheet', 'drawer'])
    shots.push({ name: `overlay-${theme}-${overlay}`, query: `theme=${theme}&overlay=${overlay}`, fullPage: false });

test('every theme, accent and density looks as in the reference images', async () => {
  fs.mkdirSync(refDir, { recursive: true });
  const failures = [];
  const failDir = fs.mkdtempSync(path.join(os.tmpdir(), 'pernoka-ui-shots-'));
  const blank = await browser.newPage();
  for (const shot of shots) {
    const { page, errors, close } = await openPage(shot.query);
    // Let the overlay's focus and the toast settle.
    await page.waitForTimeout(100);
    const png = await page.screenshot({ fullPage: shot.fullPage, animations: 'disabled', caret: 'hide' });
    await close();
    assert.deepEqual(errors, [], `${shot.name}: page errors`);
    const refFile = path.join(refDir, `${shot.name}.png`);
    if (updating || !fs.existsSync(refFile)) {
      if (!updating) failures.push(`${shot.name}: no reference image (run with UPDATE_UI_REFS=1)`);
      fs.writeFileSync(updating ? refFile : path.join(failDir, `${shot.name}.png`), png);
      continue;
    }
    const result = await compareImages(blank, fs.readFileSync(refFile), png);
    if (!result.same) {
      fs.writeFileSync(path.join(failDir, `${shot.name}.actual.png`), png);
      if (result.diff) fs.writeFileSync(path.join(failDir, `${shot.name}.diff.png`), result.diff);
      failures.push(`${shot.name}: ${result.reason}`);
    }
  }
  await blank.close();
  assert.deepEqual(failures, [], `differences written to ${failDir}`);
  if (failures.length === 0) fs.rmSync(failDir, { recursive: true, force: true });
  assert.deepEqual(foreignRequests, []);
});
