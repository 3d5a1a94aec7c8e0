/**
 * The vault files besides notes that a wiki link may name ("[[picture.jpg]]"): those of the note's
 * folder, of the vault root and of the attachment folders, found by name or by vault path in any
 * letter case. Listed once per note and vault, a request per folder.
 */
import { useEffect, useMemo, useState } from 'react';
import type { AppController } from '../../controller';
import { isNotePath, isServicePath, normalizeVaultPath, parentPathOf, SYSTEM_FOLDERS } from '../../vault';

export interface WikiFiles {
  /** The vault path of the file the link names, or null. */
  find(name: string): string | null;
  /** Raised when the files have been listed, so that the links are drawn again. */
  version: number;
}

export function useWikiFiles(controller: AppController, notePath: string): WikiFiles {
  const storage = controller.vaultRef?.storage ?? null;
  const [listed, setListed] = useState<{ files: ReadonlyMap<string, string>; version: number }>({ files: new Map(), version: 0 });

  useEffect(() => {
    if (storage === null) return;
    let live = true;
    const folders = [...new Set(['', parentPathOf(notePath), ...SYSTEM_FOLDERS])];
    void Promise.all(folders.map((folder) => storage.list(folder).catch(() => []))).then((lists) => {
      if (!live) return;
      const files = new Map<string, string>();
      for (const entry of lists.flat()) {
        const path = normalizeVaultPath(entry.path);
        if (entry.isDirectory || isNotePath(path) || isServicePath(path)) continue;
        files.set(path.toLowerCase(), path);
        const name = entry.name.toLowerCase();
        if (!files.has(name)) files.set(name, path);
      }
      setListed((previous) => ({ files, version: previous.version + 1 }));
    });
    return () => {
      live = false;
    };
  }, [storage, notePath]);

  return useMemo(
    () => ({ find: (name: string) => listed.files.get(normalizeVaultPath(name.trim()).toLowerCase()) ?? null, version: listed.version }),
    [listed],
  );
}
