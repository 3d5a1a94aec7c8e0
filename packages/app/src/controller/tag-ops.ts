/** Tags as filters of the library, and renaming a tag across the vault with undo. */
import type { AppController } from './controller';

/** What the tag operations use of the controller. */
export type TagContext = Pick<
  AppController,
  'getState' | 'patch' | 'vault' | 'writes' | 'refresh' | 'navigate' | 'undoable' | 'toast' | 'strings'
>;

const withoutHash = (tag: string): string => (tag.startsWith('#') ? tag.slice(1) : tag);

export function openTag(c: TagContext, tag: string): void {
  const name = withoutHash(tag);
  c.patch({ tag: name, folder: null, scope: 'all' });
  c.navigate({ name: 'list', tag: name });
}

/** The tag filter, and the list route showing it, move from one name to another. */
function moveFilter(c: TagContext, to: string): void {
  const route = c.getState().route;
  c.patch(route.name === 'list' && route.tag !== undefined ? { tag: to, route: { ...route, tag: to } } : { tag: to });
}

/**
 * Replaces the tag in every plain note (without touching their update times) and offers to undo it.
 * Answers the number of changed notes. The changes are not queued for sync: the next run finds the
 * rewritten files by their content.
 */
export async function renameTag(c: TagContext, from: string, to: string): Promise<number> {
  const store = c.vault;
  if (store === null) return 0;
  const old = withoutHash(from);
  // The undo replaces the new name back, so it must be the name as written into the notes.
  const next = withoutHash(to.trim()).trim();
  let outcome: Awaited<ReturnType<typeof store.renameTag>>;
  try {
    outcome = await c.writes.track(() => store.renameTag(old, next));
  } catch (error) {
    console.error('[pernoka] tag rename failed', error);
    c.toast({ message: c.strings.library.tagRenameFailed });
    await c.refresh().catch(() => undefined);
    return 0;
  }
  await c.refresh();
  if (outcome === null) return 0;
  const followed = c.getState().tag === old;
  if (followed) openTag(c, next);
  const { changed, undo } = outcome;
  c.undoable({
    message: c.strings.errors.renamedTags(changed),
    actionLabel: c.strings.actions.undo,
    onAction: async () => {
      await c.writes.track(() => undo.onAction());
      if (followed && c.getState().tag === next) moveFilter(c, old);
    },
  });
  return changed;
}
