/**
 * The note store's main road as a browser script, for the real app: a driver injects it and calls
 * `__pernokaNoteScenario(folder)` on a folder it seeded with `Work/old.md` and `links.md`; the
 * driver then checks the files on disk.
 */
import { openVaultFolder } from '../../src/host/vault-storage';
import { NoteStore } from '../../src/notes';

async function scenario(folder: string): Promise<{ renamedTo: string; created: string; paths: string[] }> {
  let t = Date.UTC(2026, 0, 5);
  const now = () => t;
  const storage = await openVaultFolder(folder);
  const store = await NoteStore.open(storage, { now });
  if (store.unreadable || store.notes().length !== 2) throw new Error(`opened ${store.notes().length} notes`);
  await store.write('Work/old.md', '# Plan: 2026\n\ntext');
  t += 2000;
  const [renamed] = await store.flushRenames();
  const note = await store.create({ folder: 'Work', title: 'Второй' });
  const undo = await store.trash(note.path);
  await undo.onAction();
  await store.renameFolder('Work', 'Дела');
  await store.persist();
  const again = await NoteStore.open(storage, { now });
  return { renamedTo: renamed.to, created: note.path, paths: again.notes().map((n) => n.path).sort() };
}

declare global {
  var __pernokaNoteScenario: typeof scenario | undefined;
}

globalThis.__pernokaNoteScenario = scenario;
