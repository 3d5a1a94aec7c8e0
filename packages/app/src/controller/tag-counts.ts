/**
 * The tag counts a refresh copies into the state. They follow from the records alone (each note that
 * is not encrypted counts once for each of its tags, as the index keys them), so after a save the
 * counts found for the list before are brought to the list after by the records that came and went:
 * kept as they are when those hold the same tags, else moved by the difference. The index is asked to
 * count and sort every tag again only when many records changed, or where its own order of equal tags
 * would decide.
 */
import { normalizeTerm, type NoteRecord } from '../model';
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

/** The tag keys a record counts for: none for an encrypted note, each key once. */
function keysOf(record: NoteRecord): Set<string> {
  const keys = new Set<string>();
  if (record.encrypted === true) return keys;
  for (const tag of record.tags ?? []) keys.add(normalizeTerm(tag));
  return keys;
}

/** The index's order of tags: most notes first, then in Russian collation. */
const byCount = (a: TagCount, b: TagCount): number => b.count - a.count || tagCollator.compare(a.tag, b.tag);

/**
 * `tags` (counted from a list without ties) moved by the records removed and added. Null when a count
 * would fall below zero (the list was not what the records came from) or when an entry placed anew
 * meets an equal one, whose order only the index knows.
 */
function adjusted(tags: TagCount[], removed: readonly NoteRecord[], added: readonly NoteRecord[]): TagCount[] | null {
  const deltas = new Map<string, number>();
  for (const record of removed) for (const key of keysOf(record)) deltas.set(key, (deltas.get(key) ?? 0) - 1);
  for (const record of added) for (const key of keysOf(record)) deltas.set(key, (deltas.get(key) ?? 0) + 1);
  if ([...deltas.values()].every((delta) => delta === 0)) return tags;
  const list = tags.slice();
  const placed: TagCount[] = [];
  for (const [tag, delta] of deltas) {
    if (delta === 0) continue;
    const at = list.findIndex((entry) => entry.tag === tag);
    const count = (at >= 0 ? list[at].count : 0) + delta;
    if (count < 0) return null;
    if (at >= 0) list.splice(at, 1);
    if (count === 0) continue;
    const entry = { tag, count };
    let lo = 0;
    let hi = list.length;
    while (lo < hi) {
      const mid = (lo + hi) >>> 1;
      if (byCount(list[mid], entry) < 0) lo = mid + 1;
      else hi = mid;
    }
    list.splice(lo, 0, entry);
    placed.push(entry);
  }
  // Taking entries out of a list without ties makes none; only a placed entry can meet an equal one.
  for (const entry of placed) {
    const at = list.indexOf(entry);
    const prev = list[at - 1];
    const next = list[at + 1];
    if ((prev !== undefined && byCount(prev, entry) === 0) || (next !== undefined && byCount(entry, next) === 0)) return null;
  }
  ties.set(list, false);
  return list;
}

export class TagCounts {
  private last: { notes: readonly NoteRecord[]; tags: TagCount[] } | null = null;

  /** The counts of `notes`, the store's list as it is now; `count` asks the index. */
  of(notes: readonly NoteRecord[], count: () => TagCount[]): TagCount[] {
    const last = this.last;
    let tags: TagCount[] | null = null;
    if (last !== null && !hasTies(last.tags)) {
      const changes = last.notes === notes ? { removed: [], added: [] } : listChanges(last.notes, notes, LIST_CHANGE_LIMIT);
      if (changes !== null) {
        tags = sameTagHolders(changes.removed, changes.added) ? last.tags : adjusted(last.tags, changes.removed, changes.added);
      }
    }
    tags ??= count();
    this.last = { notes, tags };
    return tags;
  }
}
