import { chooseFolder, continueWithoutFolder, copyVaultFiles, keepMemoryVaultOnDisk, memoryStorageOf } from '../../../src/screens/onboarding';
import { MemoryVaultStorage, type VaultStorage } from '../../../src/vault';
import { fakeAppHost, makeController, settle } from '../../controller/fake-app-host';

/** What the folder dialog answers. */
type Answer = () => Promise<VaultStorage | null>;

const decode = (bytes: Uint8Array | null) => (bytes === null ? null : new TextDecoder().decode(bytes));

/** A controller on a first start: no stored vault, onboarding shown; the folder dialog answers `pick`. */
async function firstStart(pick: Answer) {
  const host = fakeAppHost();
  const asked: string[] = [];
  host.platform.pickVaultDirectory = async (owner = 'local') => {
    asked.push(owner);
    return host.vaultGate.switchTo(pick);
  };
  const harness = makeController(host);
  await harness.controller.boot();
  return { ...harness, asked };
}

/** A folder on disk as the page sees it: a storage that is not the in-memory kind. */
class FolderStorage implements VaultStorage {
  constructor(readonly files = new MemoryVaultStorage()) {}
  read = (path: string) => this.files.read(path);
  write = (path: string, data: Uint8Array) => this.files.write(path, data);
  rename = (from: string, to: string) => this.files.rename(from, to);
  remove = (path: string) => this.files.remove(path);
  list = (folder: string) => this.files.list(folder);
  stat = (path: string) => this.files.stat(path);
  mkdir = (path: string) => this.files.mkdir(path);
}

/** A folder whose listing fails: the note store opens it unreadable. */
function unreadable(): VaultStorage {
  const storage = new FolderStorage();
  storage.list = async () => {
    throw new Error('нет доступа к папке');
  };
  return storage;
}

describe('the folder step', () => {
  const UNAVAILABLE = 'Папка недоступна. Возможно, её переместили — укажите новое расположение';
  const ABOVE_HOME = '/home — в нём лежит /home/user; выберите папку внутри него';
  it.each<[string, Answer, string, string | null, boolean]>([
    ['a chosen folder opens as the vault', async () => new FolderStorage(), 'folder', null, true],
    ['a cancelled dialog changes nothing and says nothing', async () => null, 'cancelled', null, false],
    // Not a folder gone missing: the host's own reason, and the step stays, with nothing in memory.
    [
      'a folder the host refuses says the host\'s reason and changes nothing',
      async () => {
        throw new Error(ABOVE_HOME);
      },
      'refused',
      ABOVE_HOME,
      false,
    ],
    [
      'a refusal without words says the folder is unavailable',
      async () => {
        throw new Error('');
      },
      'refused',
      UNAVAILABLE,
      false,
    ],
    // The folder stays remembered (and onboarded stored), so the next start tries it again.
    ['a folder that opens unreadable goes on in memory and says so', async () => unreadable(), 'memory', UNAVAILABLE, true],
  ])('%s', async (_name, pick, outcome, toasted, onboarded) => {
    const { controller, host, toasts, asked } = await firstStart(pick);
    expect(controller.getState().route).toEqual({ name: 'onboarding', step: 1 });

    expect(await chooseFolder(controller)).toBe(outcome);
    expect(asked).toEqual(['local']);
    expect(toasts.map((t) => t.message)).toEqual(toasted === null ? [] : [toasted]);
    expect(controller.vaultRef === null).toBe(outcome === 'cancelled' || outcome === 'refused');
    expect(memoryStorageOf(controller) !== null).toBe(outcome === 'memory');
    expect(host.prefs.values.get('onboarded')).toBe(onboarded ? true : undefined);
  });

  it('going on without a folder after a cancel opens a vault in memory and never stores onboarded', async () => {
    const { controller, host, toasts } = await firstStart(async () => null);
    expect(await chooseFolder(controller)).toBe('cancelled');
    expect(await continueWithoutFolder(controller)).toBe('memory');
    expect(memoryStorageOf(controller)).not.toBeNull();
    expect(toasts).toEqual([]);
    const path = await controller.createNote();
    expect(path).not.toBeNull();
    expect(controller.getState().route).toEqual({ name: 'note', id: path });
    expect(host.prefs.values.has('onboarded')).toBe(false);
  });
});

describe('copying the notes of a vault in memory into a folder', () => {
  it('copies every file but the service folder, writing beside a taken name instead of over it', async () => {
    const from = new MemoryVaultStorage({
      files: {
        'Идеи.md': '# Идеи из памяти',
        'Работа/План.md': '# План',
        'Images/фото.png': 'png',
        'README': 'без расширения',
        '.pernoka/index.json': '{}',
      },
    });
    const to = new MemoryVaultStorage({ files: { 'идеи.md': '# Идеи на диске', 'Идеи 2.md': '# тоже', 'README': 'свой' } });
    const placed = await copyVaultFiles(from, to);
    expect(Object.fromEntries(placed)).toEqual({
      'Images/фото.png': 'Images/фото.png',
      README: 'README 2',
      'Идеи.md': 'Идеи 3.md',
      'Работа/План.md': 'Работа/План.md',
    });
    expect(to.snapshot()).toEqual({
      'Images/фото.png': 'png',
      README: 'свой',
      'README 2': 'без расширения',
      'Идеи 2.md': '# тоже',
      'Идеи 3.md': '# Идеи из памяти',
      'Работа/План.md': '# План',
      'идеи.md': '# Идеи на диске',
    });
  });
});

describe('keeping a vault in memory on disk', () => {
  /** A first start that went on in memory, with a note written and open. */
  async function inMemoryWithNote(pick: Answer) {
    const harness = await firstStart(pick);
    const { controller } = harness;
    await continueWithoutFolder(controller);
    const path = (await controller.createNote())!;
    await controller.save(path, '# Черновик\n\nнаписано в памяти');
    await settle(controller);
    return { ...harness, path };
  }

  it('copies the notes into the chosen folder, opens it and keeps the open note open', async () => {
    const disk = new FolderStorage(new MemoryVaultStorage({ files: { 'Старое.md': '# Старое' } }));
    const { controller, toasts, path } = await inMemoryWithNote(async () => disk);
    expect(await keepMemoryVaultOnDisk(controller)).toBe(true);
    expect(memoryStorageOf(controller)).toBeNull();
    expect(decode(await disk.read(path))).toContain('написано в памяти');
    expect(controller.getState().notes.map((note) => note.path).sort()).toEqual([path, 'Старое.md'].sort());
    expect(controller.getState().route).toEqual({ name: 'note', id: path });
    expect(toasts.at(-1)?.message).toBe(controller.strings.onboarding.memoryVault.moved);
  });

  it('a cancelled dialog leaves the notes in memory', async () => {
    const { controller, toasts, path } = await inMemoryWithNote(async () => null);
    expect(await keepMemoryVaultOnDisk(controller)).toBe(false);
    expect(decode(await memoryStorageOf(controller)!.read(path))).toContain('написано в памяти');
    expect(toasts).toEqual([]);
  });

  it('a folder the host refuses says the host\'s reason and leaves the notes in memory', async () => {
    const reason = '/home — в нём лежит /home/user; выберите папку внутри него';
    const { controller, toasts, path } = await inMemoryWithNote(async () => {
      throw new Error(reason);
    });
    expect(await keepMemoryVaultOnDisk(controller)).toBe(false);
    expect(toasts.map((toast) => toast.message)).toEqual([reason]);
    expect(decode(await memoryStorageOf(controller)!.read(path))).toContain('написано в памяти');
  });

  it('a folder that refuses the copy leaves every note in memory, open as before, and says so', async () => {
    const files = new MemoryVaultStorage();
    files.failWriteAfter = 0;
    const { controller, toasts, path } = await inMemoryWithNote(async () => new FolderStorage(files));
    expect(await keepMemoryVaultOnDisk(controller)).toBe(false);
    expect(toasts.at(-1)?.message).toBe(controller.strings.errors.folderUnavailable);
    const memory = memoryStorageOf(controller);
    expect(memory).not.toBeNull();
    expect(decode(await memory!.read(path))).toContain('написано в памяти');
    expect(controller.getState().route).toEqual({ name: 'note', id: path });
  });
});
