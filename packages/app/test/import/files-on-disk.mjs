// Reading the import fixtures from disk (a plain module: the page's type set has no Node types).
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';

// Tests run from the repository's root.
const FIXTURES = resolve('packages/app/test/import/fixtures');

export function fixtureBytes(name) {
  return new Uint8Array(readFileSync(join(FIXTURES, name)));
}

export function pickedFolder(name) {
  const files = new Map();
  const walk = (relative) => {
    for (const entry of readdirSync(join(FIXTURES, relative)).sort()) {
      const path = `${relative}/${entry}`;
      if (statSync(join(FIXTURES, path)).isDirectory()) walk(path);
      else files.set(path, fixtureBytes(path));
    }
  };
  walk(name);
  return files;
}
