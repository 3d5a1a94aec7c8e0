/** The library's operations on one note: pin, archive, trash and restore, duplicate, move, versions. */
import type { NoteVersion } from '../notes';
import { parentPathOf } from '../vault';
import type { AppController } from './controller';

/**
 * The lists in the state once the refresh the store's report of a change started is done: a pin, an
 * archive or a move is reported as its note's paths (a move's with the notes whose links it rewrote),
 * and that refresh takes only those notes again, or every list where it cannot vouch for the step.
 */
async function listsSettled(c: AppController): Promise<void> {
  const wiring = c.wiring;
  await (wiring.refreshAgain ?? wiring.refreshing);
}

export async function setPinned(c: AppController, path: string, on: boolean): Promise<void> {
  const store = c.vault;
  if (store === null) return;
  await c.writes.run(path, () => store.setPinned(path, on));
  await listsSettled(c);
}

export async function archive(c: AppController, path: string, on = true): Promise<void> {
  const store = c.vault;
  if (store === null) return;
  if (on) {
    const undo = await c.writes.run(path, () => store.archiveWithUndo(path));
    c.undoable({ ...undo, onAction: () => c.writes.run(path, () => undo.onAction()) });
  } else {
    await c.writes.run(path, () => store.setArchived(path, false));
  }
  await listsSettled(c);
}

export async function trashNote(c: AppController, path: string): Promise<void> {
  const store = c.vault;
  if (store === null) return;
  const undo = await c.writes.run(path, () => store.trash(path));
  c.scheduleDelete(path);
  c.undoable({
    ...undo,
    // The note comes back: its delete in the change queue gives way to a put again.
    onAction: async () => {
      const restored = await c.writes.track(() => undo.onAction());
      if (typeof restored === 'string' && c.vault === store) c.scheduleSync(restored);
    },
  });
  const route = c.getState().route;
  if (route.name === 'note' && route.id === path) c.back();
  await c.refresh();
}

export async function restoreFromTrash(c: AppController, id: string): Promise<void> {
  const store = c.vault;
  if (store === null) return;
  const path = await c.writes.track(() => store.restore(id));
  if (path !== null) c.scheduleSync(path);
  await c.refresh();
}

export async function purgeTrash(c: AppController): Promise<number> {
  const store = c.vault;
  if (store === null) return 0;
  const removed = await c.writes.track(() => store.purgeTrash(true));
  await c.refresh();
  return removed;
}

/** A copy of a plain note in its folder, with an id of its own; it is opened, neither queued nor fresh. */
export async function duplicate(c: AppController, path: string): Promise<void> {
  const store = c.vault;
  if (store === null) return;
  const note = await store.read(path);
  if (note === null || note.encrypted) return;
  // The store gives a written note whose front matter repeats another note's id an id of its own.
  const copy = await c.writes.track(() => store.create({ folder: parentPathOf(note.path), body: note.body }));
  await c.refresh();
  c.openNote(copy.path);
}

export async function move(c: AppController, path: string, folder: string): Promise<void> {
  const store = c.vault;
  if (store === null) return;
  const result = await c.writes.run(path, () => store.move(path, folder));
  if (result.renamed) c.noteMoved(result.from, result.to);
  await listsSettled(c);
  if (result.updatedLinks > 0) c.toast({ message: c.strings.errors.linksUpdated(result.updatedLinks) });
}

export async function versionsFor(c: AppController, noteId: string): Promise<NoteVersion[]> {
  return (await c.versions?.list(noteId)) ?? [];
}

export async function restoreVersion(c: AppController, path: string, body: string): Promise<void> {
  const store = c.vault;
  if (store === null) return;
  let before = '';
  try {
    before = (await store.read(path))?.body ?? '';
  } catch {
    before = '';
  }
  await c.writes.run(path, () => store.write(path, body));
  await c.refresh();
  c.toast({
    message: c.strings.versions.restored,
    actionLabel: c.strings.actions.undo,
    onAction: async () => {
      await c.writes.run(path, () => store.write(path, before));
      await c.refresh();
    },
  });
}
