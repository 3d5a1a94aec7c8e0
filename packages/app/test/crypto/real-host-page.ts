/**
 * Encrypted note files over the real host, as a browser script: a driver injects it and calls
 * `__pernokaCryptoScenario(folder, password)` on a folder holding `Дела/план.md`; the driver then
 * reads the files on disk with an independent implementation.
 */
import { NoteCrypto, buildVaultCheck, encryptNoteFile, readEncryptedNote, writeEncryptedBody, writeVaultCheck } from '../../src/crypto';
import { openVaultFolder } from '../../src/host/vault-storage';

async function scenario(folder: string, password: string): Promise<{ path: string; text: string | null }> {
  const crypto = new NoteCrypto();
  const storage = await openVaultFolder(folder);
  const master = await crypto.deriveMaster(password, crypto.randomSalt());
  await writeVaultCheck(storage, await buildVaultCheck(crypto, master));
  const path = await encryptNoteFile(storage, crypto, 'Дела/план.md', master, 'подсказка', null);
  const keyId = crypto.parseHeader((await storage.read(path))!)!.keyId!;
  await writeEncryptedBody(storage, crypto, path, '# План\n\nправка из редактора', await crypto.deriveNoteKey(master, keyId));
  return { path, text: await readEncryptedNote(storage, crypto, path, master) };
}

declare global {
  var __pernokaCryptoScenario: typeof scenario | undefined;
}

globalThis.__pernokaCryptoScenario = scenario;
