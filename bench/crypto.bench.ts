/**
 * Note encryption benchmark (Node): one Argon2id derivation (64 MiB, 3 passes, 4 lanes) through
 * hash-wasm against Debian's native argon2 command in the same run; sealing and opening a 1 MB note
 * against bare AES-GCM of the same bytes; and a vault password change over 1,000 encrypted notes
 * against the floor of the same derivations and re-sealing done in memory. Prints figures and ratios.
 * The same derivation in Chromium and in the real web view: bench/host/crypto_webviews.mjs.
 */
import { execFileSync } from 'node:child_process';
import { it } from 'vitest';

/* eslint-disable @typescript-eslint/no-explicit-any */
const load = (path: string): Promise<any> => import(/* @vite-ignore */ new URL(`../packages/app/${path}`, import.meta.url).href);
const [cryptoModule, vault, encryption, fakeHost] = await Promise.all([
  load('src/crypto/index.ts'),
  load('src/vault/index.ts'),
  load('src/controller/encryption.ts'),
  load('test/controller/fake-app-host.ts'),
]);
const { NoteCrypto } = cryptoModule;

const median = (values: number[]): number => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
async function timed(rounds: number, run: () => Promise<unknown>): Promise<number> {
  const times: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const start = performance.now();
    await run();
    times.push(performance.now() - start);
  }
  return median(times);
}
const ms = (value: number): string => `${value.toFixed(1)} ms`;
const ratio = (value: number, base: number): string => `${(value / base).toFixed(2)}x`;

function nativeArgon2(salt: string): number {
  const start = performance.now();
  execFileSync('argon2', [salt, '-id', '-t', '3', '-m', '16', '-p', '4', '-l', '32', '-r'], { input: 'пароль хранилища' });
  return performance.now() - start;
}

it('note encryption', async () => {
  const crypto = new NoteCrypto();
  const salt = crypto.randomSalt();
  const password = 'пароль хранилища';

  console.log('Argon2id, 64 MiB, t 3, p 4 (median of 3)');
  let native: number | null = null;
  try {
    nativeArgon2('warmupwarmupwarm');
    const runs = [0, 1, 2].map(() => nativeArgon2('saltsaltsaltsalt'));
    native = median(runs);
  } catch {
    console.log('  native argon2: not installed (scripts/deps.sh installs it)');
  }
  await crypto.deriveMasterMaterial(password, salt);
  const wasm = await timed(3, () => crypto.deriveMasterMaterial(password, salt));
  console.log(`  hash-wasm in Node: ${ms(wasm)}${native !== null ? ` | native argon2 command: ${ms(native)} (process start included) | ${ratio(wasm, native)} native` : ''}`);

  console.log('1 MB note (median of 9)');
  const text = 'Заметка с кириллицей и latin text. '.repeat(Math.ceil(1_000_000 / 40)).slice(0, 1_000_000);
  const master = await crypto.deriveMaster(password, salt);
  const key = await crypto.deriveNoteKey(master, crypto.randomKeyId());
  const sealed: Uint8Array = await crypto.encrypt(text, key);
  const seal = await timed(9, () => crypto.encrypt(text, key));
  const open = await timed(9, () => crypto.decrypt(sealed, key));
  const raw = await globalThis.crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
  const bytes = new TextEncoder().encode(text);
  const iv = new Uint8Array(12);
  const bare = await timed(9, () => globalThis.crypto.subtle.encrypt({ name: 'AES-GCM', iv }, raw, bytes));
  console.log(`  seal ${ms(seal)} (${ratio(seal, bare)} bare AES-GCM ${ms(bare)}) | open ${ms(open)} (${ratio(open, bare)})`);

  console.log('Password change over 1,000 encrypted notes (memory vault)');
  const clock = new fakeHost.Clock();
  const storage = new vault.MemoryVaultStorage({ now: clock.now });
  const host = fakeHost.fakeAppHost({ prefs: { onboarded: true }, vaults: { local: storage } });
  const { controller } = fakeHost.makeController(host, { seams: (c: unknown) => ({ encryption: encryption.encryptedNotes(c, { crypto }) }) }, clock);
  await controller.boot();
  await controller.setVaultPassword(password);
  const vaultMaster = await crypto.deriveMaster(password, await controller.vaultSalt());
  const notes: string[] = [];
  for (let i = 0; i < 1000; i++) {
    const body = `# Заметка ${i}\n\n${'текст '.repeat(200)}`;
    notes.push(body);
    const sealedNote = await crypto.encrypt(body, await crypto.deriveNoteKey(vaultMaster, crypto.randomKeyId()));
    storage.writeSync(`Notes/n${i}.md.enc`, sealedNote);
  }
  await controller.rescanVault();
  const writesBefore = storage.stats.writes + storage.stats.renames;
  const start = performance.now();
  const result = await controller.changeVaultPassword(password, 'новый пароль хранилища');
  const change = performance.now() - start;
  const traffic = storage.stats.writes + storage.stats.renames - writesBefore;
  controller.dispose();

  // The floor: the same two derivations and 1,000 openings and sealings, in memory.
  const keyId = crypto.randomKeyId();
  const containers = await Promise.all(notes.map(async (body) => crypto.encrypt(body, await crypto.deriveNoteKey(master, keyId))));
  const floorStart = performance.now();
  const old = await crypto.deriveMaster(password, salt);
  const next = await crypto.deriveMaster('новый пароль хранилища', crypto.randomSalt());
  for (const container of containers) {
    const opened = await crypto.decrypt(container, await crypto.deriveNoteKey(old, keyId));
    await crypto.encrypt(opened, await crypto.deriveNoteKey(next, crypto.randomKeyId()));
  }
  const floor = performance.now() - floorStart;
  console.log(
    `  changed ${result.changed}, failed ${result.failed.length}: ${ms(change)} (${ratio(change, floor)} the in-memory floor ${ms(floor)}); ${traffic} writes and renames`,
  );
});
