/** A page script for the encryption benchmark: Argon2id and 1 MB seals timed inside a browser page. */
import { NoteCrypto } from '../../src/crypto';

const crypto = new NoteCrypto();

async function times(rounds: number, run: () => Promise<unknown>): Promise<number[]> {
  const out: number[] = [];
  for (let i = 0; i < rounds; i++) {
    const start = performance.now();
    await run();
    out.push(performance.now() - start);
  }
  return out;
}

(globalThis as { __pernokaCryptoBench?: unknown }).__pernokaCryptoBench = {
  /** Milliseconds of each Argon2id derivation with the fixed parameters, after one warm-up. */
  async argon2(rounds: number): Promise<number[]> {
    const salt = crypto.randomSalt();
    await crypto.deriveMasterMaterial('пароль хранилища', salt);
    return times(rounds, () => crypto.deriveMasterMaterial('пароль хранилища', salt));
  },
  /** Milliseconds of sealing and of opening a note of the given size. */
  async sealOpen(size: number, rounds: number): Promise<{ seal: number[]; open: number[] }> {
    const master = await crypto.importMaster(new Uint8Array(32).fill(7), crypto.randomSalt());
    const key = await crypto.deriveNoteKey(master, crypto.randomKeyId());
    const text = 'ю'.repeat(size / 2);
    const sealed = await crypto.encrypt(text, key);
    return { seal: await times(rounds, () => crypto.encrypt(text, key)), open: await times(rounds, () => crypto.decrypt(sealed, key)) };
  },
};
