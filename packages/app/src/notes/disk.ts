/** Questions about what lies on the storage, beyond what the store's own maps know. */
import { baseNameOf, normalizeVaultPath, parentPathOf, type VaultStorage } from '../vault';

/**
 * Whether a file or folder spelled exactly so exists. On a storage that ignores
 * letter case, `stat` also finds the same file under another spelling; the
 * folder's listing tells the two apart.
 */
export async function occupiedExactly(storage: VaultStorage, path: string): Promise<boolean> {
  const normal = normalizeVaultPath(path);
  if ((await storage.stat(normal)) === null) return false;
  const name = baseNameOf(normal);
  const entries = await storage.list(parentPathOf(normal));
  return entries.some((entry) => entry.name === name);
}
