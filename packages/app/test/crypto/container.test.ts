import { describe, expect, it } from 'vitest';
import {
  FLAG_HINT,
  FLAG_KEY_ID,
  HINT_TOO_LONG_TEXT,
  NoteCrypto,
  NOT_A_NOTE_KEY_TEXT,
  UNKNOWN_SALT_TEXT,
  buildContainer,
  parseContainer,
  readEncryptedNote,
  buildVaultCheck,
  writeContainerHeader,
} from '../../src/crypto';
import { MemoryVaultStorage, fromBase64, toBase64, toHex, utf8Encode } from '../../src/vault';
import { independent } from './independent.mjs';

/** Cheap derivations for the tests that are not about Argon2id itself. */
const fast = new NoteCrypto({ argon2: { memorySize: 64, iterations: 1, parallelism: 1 } });
const salt = Uint8Array.from({ length: 16 }, (_, i) => i + 1);

async function noteKey(crypto = fast, password = 'пароль-1') {
  const master = await crypto.deriveMaster(password, salt);
  return crypto.deriveNoteKey(master, crypto.randomKeyId());
}

describe('container layout', () => {
  const header = (fields: Partial<Parameters<typeof writeContainerHeader>[0]> = {}) =>
    writeContainerHeader({ version: 2, salt, nonce: new Uint8Array(12), keyId: new Uint8Array(16).fill(7), ...fields });

  it('writes flags and the hint length as the layout says', async () => {
    const empty = await fast.encrypt('', await noteKey());
    expect(empty.length).toBe(54 + 16);
    expect([empty[5], empty[8], empty[9]]).toEqual([FLAG_KEY_ID, 0, 0]);
    expect(parseContainer(empty)!.ciphertext.length).toBe(16);
    expect(await fast.decrypt(empty, await noteKeyFrom(empty))).toBe('');

    const hinted = await fast.encrypt('x', await noteKey(), 'abc');
    expect([hinted[5], hinted[8], hinted[9]]).toEqual([FLAG_HINT | FLAG_KEY_ID, 3, 0]);
    expect(new TextDecoder().decode(hinted.slice(54, 57))).toBe('abc');
    expect(fast.parseHeader(hinted)).toMatchObject({ version: 2, hint: 'abc' });
  });

  it('refuses a hint the 16-bit length cannot hold, before anything is sealed', async () => {
    expect(() => header({ hint: 'ы'.repeat(32768) })).toThrow(HINT_TOO_LONG_TEXT);
    expect(header({ hint: 'a'.repeat(65535) })[9]).toBe(0xff);
  });

  const valid = buildContainer({ version: 2, salt, nonce: new Uint8Array(12), keyId: new Uint8Array(16), hint: 'hi', ciphertext: new Uint8Array(16) });
  const withByte = (offset: number, value: number) => {
    const copy = valid.slice();
    copy[offset] = value;
    return copy;
  };
  it.each([
    ['9 bytes', valid.slice(0, 9)],
    ['a wrong magic', withByte(0, 0x51)],
    ['salt length 0', withByte(6, 0)],
    ['nonce length 0', withByte(7, 0)],
    ['a salt running past the end', withByte(6, 250)],
    ['a hint length running past the end', withByte(9, 0xff)],
    ['a ciphertext of 15 bytes', valid.slice(0, valid.length - 1)],
  ])('parseContainer rejects %s', (_name, bytes) => {
    expect(parseContainer(bytes)).toBeNull();
  });

  it('reads an unflagged hint length as the start of the ciphertext', () => {
    const unflagged = withByte(5, FLAG_KEY_ID);
    const parsed = parseContainer(unflagged)!;
    expect(parsed.hint).toBeUndefined();
    expect(parsed.ciphertext.length).toBe(16 + 2);
    expect(parsed.aad.length).toBe(10 + 16 + 12 + 16);
  });
});

/** The note key a container names, derived again from the fixed test password. */
async function noteKeyFrom(container: Uint8Array, password = 'пароль-1') {
  const master = await fast.deriveMaster(password, salt);
  return fast.deriveNoteKey(master, parseContainer(container)!.keyId!);
}

describe('sealing and opening', () => {
  it('fails to open when any header byte or any ciphertext byte changes', async () => {
    const key = await noteKey();
    const sealed = await fast.encrypt('Заметка', key, 'подсказка');
    const { aad } = parseContainer(sealed)!;
    for (let i = 0; i < sealed.length; i++) {
      // Bytes whose change makes the bytes no container at all are rejected by parsing; the rest by the tag.
      const changed = sealed.slice();
      changed[i] ^= i < aad.length ? 0x01 : 0x80;
      expect(await fast.decrypt(changed, key), `byte ${i}`).toBeNull();
    }
    expect(await fast.decrypt(sealed, key)).toBe('Заметка');
  });

  it('opens a legacy container whose hint was changed, and never one of version 3', async () => {
    const legacy = await fast.deriveLegacyKey('old', salt);
    const material = await fast.deriveMasterMaterial('old', salt);
    const aes = await crypto.subtle.importKey('raw', material as Uint8Array<ArrayBuffer>, 'AES-GCM', false, ['encrypt']);
    const nonce = new Uint8Array(12).fill(3);
    const body = new Uint8Array(await crypto.subtle.encrypt({ name: 'AES-GCM', iv: nonce }, aes, utf8Encode('старое') as Uint8Array<ArrayBuffer>));
    const container = buildContainer({ version: 1, salt, nonce, hint: 'abc', ciphertext: body });
    container[10 + 16 + 12] = 'x'.charCodeAt(0);
    expect(await fast.decrypt(container, legacy)).toBe('старое');
    const v3 = container.slice();
    v3[4] = 3;
    expect(fast.parseHeader(v3)?.version).toBe(3);
    expect(await fast.decrypt(v3, legacy)).toBeNull();
  });

  it('seals every write under a fresh nonce, and note keys differ by key id', async () => {
    const master = await fast.deriveMaster('p', salt);
    const a = await fast.deriveNoteKey(master, new Uint8Array(16).fill(1));
    const b = await fast.deriveNoteKey(master, new Uint8Array(16).fill(2));
    const one = await fast.encrypt('same', a);
    const two = await fast.encrypt('same', a);
    expect(toBase64(one)).not.toBe(toBase64(two));
    expect([await fast.decrypt(one, a), await fast.decrypt(two, a), await fast.decrypt(one, b)]).toEqual(['same', 'same', null]);
    expect(await fast.deriveMasterMaterial('p', salt)).toEqual(await fast.deriveMasterMaterial('p', salt));
  });

  it('refuses keys that cannot make a version-2 container, and passwords that cannot be derived', async () => {
    await expect(fast.encrypt('x', await fast.deriveLegacyKey('p', salt))).rejects.toThrow(NOT_A_NOTE_KEY_TEXT);
    const foreign = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt']);
    await expect(fast.encrypt('x', foreign)).rejects.toThrow(UNKNOWN_SALT_TEXT);
    await expect(fast.deriveMaster('', salt)).rejects.toThrow();
    await expect(fast.deriveMaster('p', salt.slice(0, 7))).rejects.toThrow();
  });
});

describe('an independent implementation (Python cryptography with argon2-cffi)', () => {
  const real = new NoteCrypto();
  const password = 'Пароль с пробелом 🙂';

  it('derives the master material Debian\'s argon2 command gives for the same password and salt', async () => {
    // echo -n pw | argon2 saltsaltsaltsalt -id -t 3 -m 16 -p 4 -l 32 -r
    const material = await real.deriveMasterMaterial('pw', utf8Encode('saltsaltsaltsalt'));
    expect(toHex(material)).toBe('6181889bc40536e92cdf6a7b2fbb7224d5efe5f17b343f67be6a140d27e85bce');
  }, 30_000);

  it('opens what the page seals, check record included', async () => {
    const master = await real.deriveMaster(password, salt);
    const key = await real.deriveNoteKey(master, real.randomKeyId());
    const sealed = await real.encrypt('# План\n\nпервое', key, 'кот');
    expect(independent({ op: 'open', password, container: toBase64(sealed) }).text).toBe('# План\n\nпервое');
    expect(independent({ op: 'open', password: 'другой', container: toBase64(sealed) }).text).toBeNull();
    const record = await buildVaultCheck(real, master);
    expect(independent({ op: 'check', password, record }).text).toHaveLength(22);
  }, 30_000);

  it('seals what the page opens, the legacy form with the password', async () => {
    const keyId = real.randomKeyId();
    const v2 = fromBase64(independent({ op: 'seal', password, salt: toBase64(salt), keyId: toBase64(keyId), text: 'из питона', hint: 'h' }).container!);
    const master = await real.deriveMaster(password, salt);
    expect(await real.decrypt(v2, await real.deriveNoteKey(master, keyId))).toBe('из питона');
    expect(real.parseHeader(v2)?.hint).toBe('h');

    const v1 = fromBase64(independent({ op: 'seal_v1', password, salt: toBase64(salt), text: 'legacy', hint: null }).container!);
    const storage = new MemoryVaultStorage({ files: { 'old.md.enc': v1 } });
    expect(await readEncryptedNote(storage, real, 'old.md.enc', null, password)).toBe('legacy');
    expect(await readEncryptedNote(storage, real, 'old.md.enc', master, null)).toBeNull();
  }, 30_000);
});
