// Encrypted note files written by the real page over the real host, read back from disk by an
// independent implementation (Python's cryptography with argon2-cffi).
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bundleScript } from '../lib/bundle.mjs';
import { independent } from '../../packages/app/test/crypto/independent.mjs';
import { App, removeDir } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

test('a note sealed and saved in the real web view opens elsewhere with the password, and its plain file is gone', async () => {
  const script = await bundleScript('packages/app/test/crypto/real-host-page.ts');
  const vault = mkdtempSync(join(tmpdir(), 'pernoka-crypto-'));
  const app = await App.launch();
  try {
    mkdirSync(join(vault, 'Дела'));
    writeFileSync(join(vault, 'Дела/план.md'), '# План\n\nпервый текст');
    await app.session.execute(`${script}\nreturn true;`);
    const password = 'пароль хранилища';
    const answer = await app.runAsync((folder, pw) => globalThis.__pernokaCryptoScenario(folder, pw), vault, password);
    assert(!answer.error, `scenario failed: ${answer.error}`);
    assertEqual(answer.value, { path: 'Дела/план.md.enc', text: '# План\n\nправка из редактора' }, 'read back in the page');
    assert(!existsSync(join(vault, 'Дела/план.md')), 'the plain file is removed');
    const sealed = readFileSync(join(vault, 'Дела/план.md.enc'));
    assert(!sealed.toString('utf8').includes('первый') && !sealed.toString('utf8').includes('правка'), 'no plain text in the container');
    const opened = independent({ op: 'open', password, container: sealed.toString('base64') });
    assertEqual(opened.text, '# План\n\nправка из редактора', 'opened by the independent implementation');
    assert(sealed.toString('utf8').includes('подсказка'), 'the hint is kept by the save');
    const record = JSON.parse(readFileSync(join(vault, '.pernoka/crypto.json'), 'utf8'));
    assertEqual(Object.keys(record), ['version', 'salt', 'check'], 'check record fields');
    assertEqual(independent({ op: 'check', password, record }).text?.length, 22, 'the check opens');
  } finally {
    await app.close();
    removeDir(vault);
  }
});
