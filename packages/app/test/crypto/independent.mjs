// Runs the independent implementation (Debian's Python with `cryptography` and `argon2-cffi`).
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const script = join(dirname(fileURLToPath(import.meta.url)), 'independent.py');
const python = existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';

export function independent(request) {
  const run = spawnSync(python, [script], { input: JSON.stringify(request), encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`independent implementation failed: ${run.stderr || run.error}`);
  return JSON.parse(run.stdout);
}
