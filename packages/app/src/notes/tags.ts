/** Renaming a tag across every plain note. */
import { escapeRegExp, wikiBracketRanges } from '../model';
import { readText } from '../vault';
import { pathKey } from './naming';
import type { NoteStore } from './store';
import type { UndoRecord } from './types';

function stripHash(tag: string): string {
  return tag.startsWith('#') ? tag.slice(1) : tag;
}

/**
 * "#" and the tag where it starts a tag: at the start or after a character that
 * is not a letter, digit, "_", "/", "\" or "#"; and where it ends one: at the end
 * or before a character that is not a letter, digit, "_" or "-" (so a nested
 * tag such as #work/plans matches work).
 */
function tagPattern(tag: string): RegExp {
  return new RegExp(`(^|[^\\p{L}\\p{N}_/\\\\#])#${escapeRegExp(tag)}(?![\\p{L}\\p{N}_-])`, 'gu');
}

/** The note's tags (in any letter case, as the index keeps one written form of each) include the tag or one below it. */
function carriesTag(tags: readonly string[], tag: string): boolean {
  const wanted = tag.toLowerCase();
  return tags.some((known) => {
    const lower = known.toLowerCase();
    return lower === wanted || lower.startsWith(`${wanted}/`);
  });
}

export async function replaceTag(store: NoteStore, from: string, to: string): Promise<number> {
  return (await replaceTagIn(store, from, to)).length;
}

/** Replaces the tag in every plain note, or only in the notes of `only`; answers the paths it rewrote. */
async function replaceTagIn(store: NoteStore, from: string, to: string, only?: ReadonlySet<string>): Promise<string[]> {
  const old = stripHash(from);
  const next = stripHash(to).trim();
  if (old === '' || next === '' || old === next) return [];
  const pattern = tagPattern(old);
  const changed: string[] = [];
  for (const note of store.notes()) {
    // Only notes whose index lists the tag (or one nested under it) are read: one file read per note
    // that has the tag, not per note of the vault.
    if (note.encrypted || !carriesTag(note.tags, old)) continue;
    const path = note.path;
    if (only !== undefined && !only.has(pathKey(path))) continue;
    // Read, replace and write under the note's lock, so that a save in between is not overwritten.
    const wrote = await store.locks.run([pathKey(path)], async () => {
      const text = await readText(store.storage, path);
      if (text === null) return false;
      pattern.lastIndex = 0;
      // A "#" inside a wiki link names a heading ("[[#work]]", "[[Plans#work]]"): it stays as written.
      const wiki = wikiBracketRanges(text);
      const replaced = text.replace(pattern, (match: string, before: string, offset: number) =>
        wiki.size > 0 && wiki.contains(offset + before.length) ? match : `${before}#${next}`,
      );
      if (replaced === text) return false;
      await store.writeLocked(path, replaced, { touch: false, scheduleRename: false });
      return true;
    });
    if (wrote) changed.push(path);
  }
  return changed;
}

export async function renameTag(
  store: NoteStore,
  from: string,
  to: string,
): Promise<{ changed: number; undo: UndoRecord } | null> {
  const changed = await replaceTagIn(store, from, to);
  if (changed.length === 0) return null;
  // The undo turns back only the notes this rename rewrote: notes that already had the new tag keep it.
  const rewritten = new Set(changed.map(pathKey));
  return {
    changed: changed.length,
    undo: {
      message: store.strings.errors.renamedTags(changed.length),
      actionLabel: store.strings.actions.undo,
      onAction: () => replaceTagIn(store, stripHash(to).trim(), stripHash(from), rewritten).then((paths) => paths.length),
    },
  };
}
