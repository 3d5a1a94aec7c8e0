/**
 * The tag counts a refresh copies into the state. They follow from the records alone (each note that
 * is not encrypted counts once for each of its tags), so after a save that left every note's tags as
 * they were, the counts found for the list before are the counts of the list after, and the index is
 * not asked to count and sort every tag again.
 */
import type { NoteRecord } from '../model';
import { LIST_CHANGE_LIMIT, listChanges } from '../notes/list-changes';
import type { TagCount } from '../search';

/** The order the index sorts tags of equal count by. */
const tagCollator = new Intl.Collator('ru');

const sameStrings = (a: readonly string[] | undefined, b: readonly string[] | undefined): boolean => {
  const x = a ?? [];
  const y = b ?? [];
  return x.length === y.length && x.every((value, at) => value === y[at]);
};

/** Whether every record that went came back under its id with the same tags, and nothing else came. */
function sameTagHolders(removed: readonly NoteRecord[], added: readonly NoteRecord[]): boolean {
  if (removed.length !== added.length) return false;
  const byId = new Map(added.map((record) => [record.id, record]));
  if (byId.size !== added.length) return false;
  return removed.every((record) => {
    const back = byId.get(record.id);
    return back !== undefined && (back.encrypted === true) === (record.encrypted === true) && sameStrings(back.tags, record.tags);
  });
}

/**
 * Whether two tags of the list compare equal in both keys of the index's order (same count, equal to
 * the collator though written differently): their order then comes from the index's insertion order,
 * which a save may change, and the list is counted again.
 */
const ties = new WeakMap<readonly TagCount[], boolean>();
function hasTies(tags: readonly TagCount[]): boolean {
  let found = ties.get(tags);
  if (found === undefined) {
    found = false;
    for (let at = 1; at < tags.length && !found; at++) {
      found = tags[at].count === tags[at - 1].count && tagCollator.compare(tags[at].tag, tags[at - 1].tag) === 0;
    }
    ties.set(tags, found);
  }
  return found;
}

export class TagCounts {
  private last: { notes: readonly NoteRecord[]; tags: TagCount[] } | null = null;

  /** The counts of `notes`, the store's list as it is now; `count` asks the index. */
  of(notes: readonly NoteRecord[], count: () => TagCount[]): TagCount[] {
    const last = this.last;
    let tags: TagCount[] | null = null;
    if (last !== null && !hasTies(last.tags)) {
      const changes = last.notes === notes ? { removed: [], added: [] } : listChanges(last.notes, notes, LIST_CHANGE_LIMIT);
      if (changes !== null && sameTagHolders(changes.removed, changes.added)) tags = last.tags;
    }
    tags ??= count();
    this.last = { notes, tags };
    return tags;
  }
}
