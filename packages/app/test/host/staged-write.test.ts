/**
 * Large files written to the host in parts: the requests of the staged write, what the file holds
 * meanwhile and afterwards, what a failure leaves, and the snapshot of a note store written this way.
 */
import { afterEach } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { STAGED_PART_BYTES } from '../../src/host/staged-write';
import { DesktopVaultStorage } from '../../src/host/vault-storage';
import { NoteStore } from '../../src/notes';
import { GuardedStorage } from '../../src/controller/guarded-storage';
import { VAULT_LEFT_TEXT, VaultGate } from '../../src/boot/vault-gate';
import { MemoryVaultStorage } from '../../src/vault';
import type { FakeHost } from '../fake-host/fake-host';
import { startFakeHostWithVault } from '../fake-host/use-fake-host';
import { HostFailure } from '../fake-host/wire';

const ROOT = '/home/user/Заметки';
const INDEX = `${ROOT}/.pernoka/index.json`;
const bytes = (text: string) => new TextEncoder().encode(text);

afterEach(() => {
  setBridgeTransport(null);
});

async function* partsOf(...parts: (Uint8Array | (() => void))[]): AsyncGenerator<Uint8Array> {
  for (const part of parts) {
    if (typeof part === 'function') part();
    else yield part;
  }
}

function staged(host: FakeHost): { command: string; headers: Record<string, string>; size: number }[] {
  return host.calls
    .filter((call) => call.command.startsWith('vault_write_'))
    .map((call) => ({ command: call.command, headers: call.headers, size: call.body?.length ?? -1 }));
}

describe('the desktop storage’s staged write', () => {
  it('sends the parts in order, splits long ones, and replaces the file only at the finish', async () => {
    const host = startFakeHostWithVault(ROOT);
    host.fs.addFile(INDEX, 'old');
    const storage = new DesktopVaultStorage(ROOT);
    expect(await storage.stat('.pernoka/index.json')).toMatchObject({ size: 3 });
    const long = new Uint8Array(2 * STAGED_PART_BYTES + 1).fill(0x61);
    const seenMeanwhile: (string | null)[] = [];
    await storage.writeInParts(
      '.pernoka/index.json',
      partsOf(bytes('["a'), new Uint8Array(0), () => seenMeanwhile.push(host.fs.textAt(INDEX)), long, bytes('"]')),
    );
    expect(seenMeanwhile).toEqual(['old']);
    const calls = staged(host);
    expect(calls.map((call) => [call.command, call.size, call.headers['x-vault-offset']])).toEqual([
      ['vault_write_begin', 0, undefined],
      ['vault_write_part', 3, '0'],
      ['vault_write_part', STAGED_PART_BYTES, '3'],
      ['vault_write_part', STAGED_PART_BYTES, String(3 + STAGED_PART_BYTES)],
      ['vault_write_part', 1, String(3 + 2 * STAGED_PART_BYTES)],
      ['vault_write_part', 2, String(4 + 2 * STAGED_PART_BYTES)],
      ['vault_write_finish', 0, undefined],
    ]);
    expect(calls[0].headers['x-vault-path']).toBe(encodeURIComponent('.pernoka/index.json'));
    expect(calls.at(-1)?.headers['x-vault-size']).toBe(String(long.length + 5));
    expect(host.fs.textAt(INDEX)).toBe(`["a${'a'.repeat(long.length)}"]`);
    // The listing learns the new file as after any write: its size is asked of the host again.
    expect(await storage.stat('.pernoka/index.json')).toMatchObject({ size: long.length + 5 });
    expect(host.stagedWrites.open.size).toBe(0);
  });

  it.each([
    ['the source of the parts fails', (_host: FakeHost) => undefined, 'кодирование сорвалось', true],
    [
      'the host refuses the second part',
      (host: FakeHost) => {
        let parts = 0;
        const original = host.stagedWrites.commands().vault_write_part;
        host.override('vault_write_part', (args, request) => {
          if (++parts === 2) throw new HostFailure('/home/user/Заметки/.pernoka/index.json: No space left on device (os error 28)');
          return original(args, request);
        });
      },
      'No space left on device (os error 28)',
      false,
    ],
    [
      'the host refuses the finish',
      (host: FakeHost) =>
        host.override('vault_write_finish', () => {
          throw new HostFailure('сбой переименования');
        }),
      'сбой переименования',
      false,
    ],
  ])('when %s, the write is aborted, the file stays and the failure reaches the caller', async (_what, arrange, message, sourceFails) => {
    const host = startFakeHostWithVault(ROOT);
    host.fs.addFile(INDEX, 'old');
    arrange(host);
    const storage = new DesktopVaultStorage(ROOT);
    const fail = () => {
      if (sourceFails) throw new Error('кодирование сорвалось');
    };
    await expect(storage.writeInParts('.pernoka/index.json', partsOf(bytes('1'), bytes('2'), fail, bytes('3')))).rejects.toThrow(message);
    expect(host.fs.textAt(INDEX)).toBe('old');
    expect(staged(host).at(-1)?.command).toBe('vault_write_abort');
    expect(host.stagedWrites.open.size).toBe(0);
    // The storage forgot what it knew of the disk: the next stat asks the host.
    const mark = host.calls.length;
    expect(await storage.stat('.pernoka/index.json')).toMatchObject({ size: 3 });
    expect(host.calls.slice(mark).map((call) => call.command)).toContain('plugin:fs|read_tree');
  });

  it('keeps one part in flight while the next one is made', async () => {
    const host = startFakeHostWithVault(ROOT);
    const original = host.stagedWrites.commands().vault_write_part;
    let inFlight = 0;
    let most = 0;
    const events: string[] = [];
    host.override('vault_write_part', async (args, request) => {
      inFlight++;
      most = Math.max(most, inFlight);
      await new Promise((resolve) => setTimeout(resolve, 5));
      events.push(`sent ${request.headers['x-vault-offset']}`);
      inFlight--;
      return original(args, request);
    });
    async function* made(): AsyncGenerator<Uint8Array> {
      for (let n = 0; n < 4; n++) {
        events.push(`made ${n}`);
        yield bytes('x');
      }
    }
    await new DesktopVaultStorage(ROOT).writeInParts('big.json', made());
    expect(most).toBe(1);
    // The second part is made before the first one has arrived.
    expect(events.slice(0, 3)).toEqual(['made 0', 'made 1', 'sent 0']);
    expect(host.fs.textAt(`${ROOT}/big.json`)).toBe('xxxx');
  });

  it('names a second root in every request of the write', async () => {
    const host = startFakeHostWithVault(ROOT);
    const copy = host.grantSecondRoot('/home/user/Копия');
    await new DesktopVaultStorage(copy, { secondRoot: true }).writeInParts('Папка/c.json', partsOf(bytes('{}')));
    expect(staged(host).map((call) => call.headers['x-vault-root'])).toEqual([copy, copy, copy].map((root) => encodeURIComponent(root)));
    expect(host.fs.textAt(`${copy}/Папка/c.json`)).toBe('{}');
    expect(host.fs.textAt(`${ROOT}/Папка/c.json`)).toBeNull();
  });

  it('writes the note store’s snapshot in parts, as the same text the whole write makes', async () => {
    const host = startFakeHostWithVault(ROOT);
    const storage = new DesktopVaultStorage(ROOT);
    const store = await NoteStore.open(storage);
    for (let n = 0; n < 40; n++) await store.write(`Папка/заметка ${n}.md`, `# Заметка ${n}\n\n${'текст "в кавычках" '.repeat(50)} #тег${n % 4}`);
    const mark = host.calls.length;
    await store.persist();
    const calls = host.calls.slice(mark);
    expect(calls.map((call) => call.command)).toContain('vault_write_begin');
    // Only the small trash index still goes whole.
    expect(calls.filter((call) => call.command === 'vault_write_atomic').map((call) => decodeURIComponent(call.headers['x-vault-path']))).toEqual(['.pernoka/trash/index.json']);
    const written = host.fs.textAt(INDEX)!;
    // Compact JSON exactly as JSON.stringify makes it, which a warm open reads back without the notes.
    expect(written).toBe(JSON.stringify(JSON.parse(written)));
    const before = host.calls.length;
    const reopened = await NoteStore.open(new DesktopVaultStorage(ROOT));
    expect(host.calls.slice(before).map((call) => call.command)).not.toContain('plugin:fs|read_files');
    expect(reopened.notes().map((note) => note.path).sort()).toEqual(store.notes().map((note) => note.path).sort());
    await store.close();
    await reopened.close();
  });

  it('passes the controller’s vault gate as one write, and only where the storage has it', async () => {
    const host = startFakeHostWithVault(ROOT);
    const gate = new VaultGate();
    expect(new GuardedStorage(new MemoryVaultStorage(), gate).writeInParts).toBeUndefined();
    const guarded = new GuardedStorage(new DesktopVaultStorage(ROOT), gate);
    await guarded.writeInParts!('a.json', partsOf(bytes('[1]')));
    expect(host.fs.textAt(`${ROOT}/a.json`)).toBe('[1]');
    // Once another vault is opened, a write meant for this one never starts.
    await gate.switchTo(async () => 'другой');
    const mark = host.calls.length;
    await expect(guarded.writeInParts!('b.json', partsOf(bytes('[2]')))).rejects.toThrow(VAULT_LEFT_TEXT);
    expect(host.calls.length).toBe(mark);
  });
});
