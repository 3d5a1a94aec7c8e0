// The page's browser tests: the built page and the test scripts in /usr/bin/chromium against the fake
// host. Usage: node tests/e2e/page/run.mjs [name filter]. Ends with "N passed, N failed".
import { access, readdir, rm } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { buildAll, offerBuild, serve } from './harness.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const filter = process.argv[2] ?? '';

async function waitForChromium() {
  for (let i = 0; i < 120; i++) {
    try {
      await access('/usr/bin/chromium');
      return;
    } catch {
      if (i === 0) console.log('waiting for /usr/bin/chromium …');
      await new Promise((done) => setTimeout(done, 1000));
    }
  }
  throw new Error('/usr/bin/chromium is not installed');
}

let passed = 0;
let failed = 0;
let built;
let server;
let offer;
try {
  await waitForChromium();
  built = await buildAll();
  server = await serve(built);
  offer = offerBuild(built);
  // `offerBaseUrl()`: the page of a build that offers encryption, made when a test first asks for it.
  const env = { ...built, baseUrl: server.baseUrl, offerBaseUrl: offer.baseUrl };
  const files = (await readdir(here)).filter((name) => name.endsWith('.e2e.mjs')).sort();
  for (const file of files) {
    const { tests } = await import(pathToFileURL(join(here, file)).href);
    for (const test of tests) {
      const name = `${file.replace('.e2e.mjs', '')}: ${test.name}`;
      if (!name.includes(filter)) continue;
      // A test that fails is run once more, so that a browser stalled by a loaded machine does not
      // fail the suite; its first failure is printed all the same, and two failures fail it.
      let first = null;
      for (let attempt = 1; attempt <= 2; attempt++) {
        try {
          await test.run(env);
          passed++;
          console.log(first ? `  ok    ${name} (on its second run; the first failed: ${first})` : `  ok    ${name}`);
          break;
        } catch (err) {
          if (attempt === 1) {
            first = String(err?.message ?? err).split('\n')[0];
            console.log(`  RETRY ${name}\n        ${String(err?.stack ?? err).split('\n').join('\n        ')}`);
            continue;
          }
          failed++;
          console.log(`  FAIL  ${name}\n        ${String(err?.stack ?? err).split('\n').join('\n        ')}`);
        }
      }
    }
  }
} catch (err) {
  failed++;
  console.log(`  FAIL  setting up the browser tests\n        ${err?.stack ?? err}`);
} finally {
  await server?.stop();
  await offer?.stop();
  if (built) await rm(built.work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
