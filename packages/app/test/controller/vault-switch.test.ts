/**
 * A note write of one vault never lands in another: the desktop host object over the fake host,
 * whose write command resolves the vault root only when it runs (as the real host does).
 */
import { afterEach, describe, expect, it } from 'vitest';
import { buildDesktopHost } from '../../src/boot/desktop-host';
import { flushBeforeExit } from '../../src/boot/page-handles';
import { VAULT_LEFT_TEXT } from '../../src/boot/vault-gate';
import { AppController } from '../../src/controller';
import { setBridgeTransport } from '../../src/host/bridge';
import type { CommandHandler, FakeHost } from '../fake-host/fake-host';
import { startFakeHost } from '../fake-host/use-fake-host';

const A = '/home/user/A';
const B = '/home/user/B';
const running: AppController[] = [];

afterEach(() => {
  for (const controller of running.splice(0)) controller.dispose();
  setBridgeTransport(null);
});

/** Writes wait at the host until released; the root is resolved after the wait. */
function holdWrites(fake: FakeHost): () => void {
  const original = (Reflect.get(fake, 'commands') as Record<string, CommandHandler>).vault_write_atomic;
  let release!: () => void;
  const held = new Promise<void>((resolve) => {
    release = resolve;
  });
  fake.override('vault_write_atomic', async (args, request) => {
    await held;
    return original(args, request);
  });
  return release;
}

async function bootOnA(options: { flushEditor?: () => unknown } = {}) {
  const fake = startFakeHost();
  fake.fs.addDir(`${A}/Входящие`);
  fake.fs.addFile(`${A}/План.md`, '# План\n\nстарый текст');
  fake.fs.addDir(B);
  fake.stores.seed('prefs.json', {
    'desktop.vaultPath.local': A,
    'desktop.vaultPath.anna@example.ru': B,
    onboarded: true,
  });
  const { host } = await buildDesktopHost();
  let flushEditor: () => unknown = () => undefined;
  const controller = new AppController(host, () => undefined, 'ru', { flushEditor: () => (options.flushEditor ?? flushEditor)() });
  running.push(controller);
  await controller.boot();
  expect(controller.getState().notes.map((note) => note.path)).toEqual(['План.md']);
  return { fake, host, controller, setFlush: (f: () => unknown) => (flushEditor = f) };
}

const ticks = async (n = 20) => {
  for (let i = 0; i < n; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};

const textAt = (fake: FakeHost, path: string) => fake.fs.textAt(path);
const filesBelow = (fake: FakeHost, root: string) =>
  fake.fs.pathsBelow(root).filter((path) => fake.fs.fileAt(path) !== null);

describe('switching vaults while a note is being written', () => {
  it.each([
    [
      'the user picks another folder',
      async (harness: Awaited<ReturnType<typeof bootOnA>>) => {
        harness.fake.dialogAnswers.push(B);
        const storage = await harness.host.platform.pickVaultDirectory();
        await harness.controller.openVault(storage!);
      },
    ],
    [
      'the signed-in owner changes',
      async (harness: Awaited<ReturnType<typeof bootOnA>>) => {
        harness.controller.patch({ account: { email: 'anna@example.ru', marketingOptIn: false, analyticsOptIn: false } });
        expect(await harness.controller.switchOwner()).toBe(true);
      },
    ],
  ])('waits for the write before %s', async (_case, switchVault) => {
    const harness = await bootOnA();
    const { fake, controller } = harness;
    const release = holdWrites(fake);
    const saving = controller.save('План.md', '# План\n\nновый текст');
    const switching = switchVault(harness);
    await ticks();
    // The new root is not opened while the write waits.
    expect(fake.vaultRoot).toBe(A);
    release();
    await Promise.all([saving, switching]);
    expect(fake.vaultRoot).toBe(B);
    expect(textAt(fake, `${A}/План.md`)).toContain('новый текст');
    expect(filesBelow(fake, B).filter((path) => !path.includes('/.pernoka/'))).toEqual([]);
    expect(filesBelow(fake, B).some((path) => (textAt(fake, path) ?? '').includes('новый текст'))).toBe(false);
    expect(controller.getState().syncError).toBeNull();
  });

  it('refuses a late write of the vault that was left, and writes nothing into the new one', async () => {
    const { fake, host, controller } = await bootOnA();
    const left = controller.vaultRef!;
    fake.dialogAnswers.push(B);
    await controller.openVault((await host.platform.pickVaultDirectory())!);
    await expect(left.write('Поздняя.md', '# Поздняя')).rejects.toThrow(VAULT_LEFT_TEXT);
    expect(filesBelow(fake, B).filter((path) => !path.includes('/.pernoka/'))).toEqual([]);
    expect(fake.fs.fileAt(`${A}/Поздняя.md`)).toBeNull();
    // The vault opened now takes writes as usual.
    await controller.save('Новая.md', '# Новая');
    expect(textAt(fake, `${B}/Новая.md`)).toContain('# Новая');
  });

  it('keeps writing into the old vault when the new folder cannot be opened', async () => {
    const { fake, host, controller } = await bootOnA();
    fake.dialogAnswers.push('/home/user/нет такой');
    await expect(host.platform.pickVaultDirectory()).rejects.toThrow();
    expect(fake.vaultRoot).toBe(A);
    await controller.save('План.md', '# План\n\nдальше');
    expect(textAt(fake, `${A}/План.md`)).toContain('дальше');
  });
});

describe('before the program quits', () => {
  it('flushes the open editor and waits for its write to reach the disk', async () => {
    const harness = await bootOnA();
    const { fake, controller } = harness;
    harness.setFlush(() => controller.save('План.md', '# План\n\nпоследние слова'));
    const release = holdWrites(fake);
    let flushed = false;
    const flushing = flushBeforeExit(controller).then(() => {
      flushed = true;
    });
    await ticks();
    expect(flushed).toBe(false);
    release();
    await flushing;
    expect(textAt(fake, `${A}/План.md`)).toContain('последние слова');
    // The index snapshot went out too.
    expect(fake.fs.fileAt(`${A}/.pernoka/index.json`)).not.toBeNull();
  });
});
