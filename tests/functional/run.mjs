// Runs functional test files in order and ends with one line "N passed, N failed".
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { readdirSync } from 'node:fs';
import { tests } from './lib/harness.mjs';

const here = new URL('.', import.meta.url).pathname;
const files = process.argv.slice(2).length
  ? process.argv.slice(2)
  : readdirSync(here).filter((f) => f.endsWith('.test.mjs')).map((f) => resolve(here, f));

for (const f of files) await import(pathToFileURL(resolve(f)).href);

let passed = 0,
  failed = 0;
const stack = (err) => String(err && err.stack ? err.stack : err).split('\n').join('\n     ');

// A test that fails runs once more with a fresh app, so that a web view stalled by a loaded machine
// does not fail the suite; its first failure is printed all the same, and two failures fail it.
for (const t of tests) {
  let first = null;
  for (let attempt = 1; attempt <= 2; attempt++) {
    const started = Date.now();
    try {
      await t.fn();
      passed++;
      console.log(`ok   ${t.name} (${Date.now() - started} ms)${first ? ` (on its second run; the first failed: ${first})` : ''}`);
      break;
    } catch (err) {
      if (attempt === 1) {
        first = String(err?.message ?? err).split('\n')[0];
        console.log(`RETRY ${t.name}\n     ${stack(err)}`);
        continue;
      }
      failed++;
      console.log(`FAIL ${t.name}\n     ${stack(err)}`);
    }
  }
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
