/**
 * The folder step of the onboarding and the way out of a vault that lives only in memory: asking the
 * host for a folder, opening it, and carrying the notes written in memory into the chosen folder.
 */
import type { AppController } from '../../controller';
import { GuardedStorage } from '../../controller/guarded-storage';
import { LIST_ROUTE } from '../../state';
import { extensionOf, pathKey, stripExtension, uniqueName } from '../../notes';
import { MemoryVaultStorage, baseNameOf, isServicePath, parentPathOf, type VaultStorage } from '../../vault';

export type StorageOption = 'local' | 'cloud';

/**
 * How the folder step ended: a folder vault, the user cancelled the dialog, the host refused the
 * folder chosen (its reason shown), or a vault in memory.
 */
export type FolderStepOutcome = 'folder' | 'cancelled' | 'refused' | 'memory';

/** The memory storage under the open vault; null when the vault lives in a folder or none is open. */
export function memoryStorageOf(c: Pick<AppController, 'vaultRef'>): MemoryVaultStorage | null {
  const storage = c.vaultRef?.storage;
  const inner = storage instanceof GuardedStorage ? storage.inner : storage;
  return inner instanceof MemoryVaultStorage ? inner : null;
}

/** The host's own words for a folder it would not open (a system folder, one above the home folder…). */
export function sayRefusal(c: AppController, error: unknown): void {
  const reason = error instanceof Error ? error.message : String(error);
  c.toast({ message: reason.trim() === '' ? c.strings.errors.folderUnavailable : reason });
}

/**
 * Asks for a folder and opens it as the vault. A cancelled dialog changes nothing and answers
 * "cancelled", so the screen can say what that means and ask again. A folder the host refuses is not
 * a folder that went missing: the host's reason is shown and nothing else changes ("refused"), so
 * the user can pick another. A folder that opens unreadable says so and goes on in memory, so the
 * user can still write.
 */
export async function chooseFolder(c: AppController): Promise<FolderStepOutcome> {
  let storage: VaultStorage | null;
  try {
    storage = await c.host.platform.pickVaultDirectory(c.owner());
  } catch (error) {
    sayRefusal(c, error);
    return 'refused';
  }
  if (storage === null) return 'cancelled';
  if ((await c.openVault(storage)) === 'ok') return 'folder';
  return goOnInMemory(c, true);
}

async function goOnInMemory(c: AppController, failed: boolean): Promise<FolderStepOutcome> {
  if (failed) c.toast({ message: c.strings.errors.folderUnavailable });
  await c.openMemoryVault();
  return 'memory';
}

/** Opens the vault in memory after the user chose to go on without a folder. */
export function continueWithoutFolder(c: AppController): Promise<FolderStepOutcome> {
  return goOnInMemory(c, false);
}

/** After the vault is open: the sign-in for the cloud, else the first note at the top of the vault. */
export async function finishOnboarding(c: AppController, option: StorageOption): Promise<void> {
  if (option === 'cloud') {
    // Sign-in returns to the note list; an account that is signed in already goes there at once.
    if (c.hasSession()) c.navigate(LIST_ROUTE, { replace: true });
    else c.beginSignIn(LIST_ROUTE);
    return;
  }
  c.startFirstNote();
  await c.createNote();
}

/**
 * Copies every file of the memory vault but its service folder into the target. A file whose path
 * is taken in the target is written beside it under the next free name ("name 2.md"), never over it.
 * Answers where each file went. Listing goes per folder, not per file.
 */
export async function copyVaultFiles(from: MemoryVaultStorage, to: VaultStorage): Promise<Map<string, string>> {
  const paths = from.paths().filter((path) => !isServicePath(path));
  const taken = new Set<string>();
  for (const folder of new Set(paths.map(parentPathOf))) {
    for (const entry of await to.list(folder)) taken.add(pathKey(entry.path));
  }
  const placed = new Map<string, string>();
  for (const path of paths) {
    const data = await from.read(path);
    if (data === null) continue;
    let target = path;
    if (taken.has(pathKey(path))) {
      const name = baseNameOf(path);
      target = uniqueName(parentPathOf(path), stripExtension(name), extensionOf(name), (candidate) => taken.has(pathKey(candidate)));
    }
    taken.add(pathKey(target));
    await to.write(target, data);
    placed.set(path, target);
  }
  return placed;
}

/** The files of a memory storage as the in-memory vault takes them back. */
async function filesOf(memory: MemoryVaultStorage): Promise<Record<string, Uint8Array>> {
  const files: Record<string, Uint8Array> = {};
  for (const path of memory.paths()) {
    const data = await memory.read(path);
    if (data !== null) files[path] = data;
  }
  return files;
}

/**
 * Lets the user pick a folder for a vault that lives in memory: its notes are copied into the folder,
 * which then opens as the vault, and the open note stays open. When the copy or the opening fails,
 * the notes go on in memory, as they were, and the user is told. Answers true once on disk.
 */
export async function keepMemoryVaultOnDisk(c: AppController): Promise<boolean> {
  const memory = memoryStorageOf(c);
  if (memory === null) return false;
  const route = c.getState().route;
  let target: VaultStorage | null;
  try {
    target = await c.host.platform.pickVaultDirectory(c.owner());
  } catch (error) {
    sayRefusal(c, error);
    return false;
  }
  if (target === null) return false;
  let placed: Map<string, string>;
  try {
    placed = await copyVaultFiles(memory, target);
    if ((await c.openVault(target)) !== 'ok') throw new Error('unreadable');
  } catch {
    // The host has left the memory vault for the folder: open the notes in memory again.
    c.toast({ message: c.strings.errors.folderUnavailable });
    await c.openMemoryVault(await filesOf(memory));
    if (route.name === 'note') c.openNote(route.id);
    return false;
  }
  c.toast({ message: c.strings.onboarding.memoryVault.moved });
  const note = route.name === 'note' ? placed.get(route.id) : undefined;
  if (note !== undefined) c.openNote(note);
  return true;
}
