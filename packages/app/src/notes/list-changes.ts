/**
 * What changed between two lists of records, as the store hands them out after a change: records are
 * never changed in place, a changed note is a new object (the index moves it to the end), and the
 * untouched ones are the very same objects in the same order. Whoever derives something costly from
 * the list (the sorted rows, the folder counts) redoes only the records that came and went.
 */

export interface ListChanges<T> {
  /** Elements of the list before that are not matched in the list after (a moved one counts as removed and added). */
  removed: T[];
  /** Elements of the list after that are not matched in the list before. */
  added: T[];
}

/**
 * More changed elements than this, and a reader of the changes derives its answer from the whole list
 * again (as quick then). One limit for every reader of the store's lists, so that they share the answer
 * kept below.
 */
export const LIST_CHANGE_LIMIT = 256;

/** How far ahead a mismatch looks for the two lists to meet again. */
const LOOK_AHEAD = 8;

/**
 * The last answer, by the identity of both lists: after a save the folder counts, the notes list and
 * the library's counts all ask for the changes between the same two lists of the store, one after the
 * other. Lists handed out are never changed in place, so the same two lists have the same changes.
 */
let last: { before: readonly unknown[]; after: readonly unknown[]; limit: number; changes: ListChanges<unknown> | null } | null = null;

/**
 * The changes from `before` to `after`, compared by identity: the two lists are walked side by side,
 * and where they differ the shortest skip on either side that makes them meet again is taken. The
 * elements matched keep their order in both lists; every other element is removed or added. Null when
 * more than `limit` elements changed (a full derivation is then as quick).
 */
export function listChanges<T>(before: readonly T[], after: readonly T[], limit: number): ListChanges<T> | null {
  if (last === null || last.before !== before || last.after !== after || last.limit !== limit) {
    last = { before, after, limit, changes: changesBetween<unknown>(before, after, limit) };
  }
  const changes = last.changes as ListChanges<T> | null;
  // Copies, so that a caller that changes its arrays does not change the next caller's.
  return changes === null ? null : { removed: changes.removed.slice(), added: changes.added.slice() };
}

/**
 * Records what a caller that made `after` from `before` knows changed (the controller, after a save of
 * one note: the old record out, the new one at the end, as the index orders it). Every reader of the
 * changes between the two lists is then answered without walking them. The changes given must be the
 * ones the walk would find: elements matched in both lists in the same order, the rest removed or added.
 */
export function recordListChanges<T>(before: readonly T[], after: readonly T[], changes: ListChanges<T>): void {
  const copy: ListChanges<unknown> = { removed: changes.removed.slice(), added: changes.added.slice() };
  last = { before, after, limit: LIST_CHANGE_LIMIT, changes: copy.removed.length + copy.added.length > LIST_CHANGE_LIMIT ? null : copy };
}

function changesBetween<T>(before: readonly T[], after: readonly T[], limit: number): ListChanges<T> | null {
  const removed: T[] = [];
  const added: T[] = [];
  let i = 0;
  let j = 0;
  while (i < before.length && j < after.length) {
    if (before[i] === after[j]) {
      i++;
      j++;
      continue;
    }
    let skip = 0;
    for (let k = 1; k <= LOOK_AHEAD && skip === 0; k++) {
      if (i + k < before.length && before[i + k] === after[j]) skip = -k;
      else if (j + k < after.length && before[i] === after[j + k]) skip = k;
    }
    if (skip < 0) {
      for (let k = 0; k < -skip; k++) removed.push(before[i++]);
    } else if (skip > 0) {
      for (let k = 0; k < skip; k++) added.push(after[j++]);
    } else {
      // Neither meets the other soon: one element replaced by another.
      removed.push(before[i++]);
      added.push(after[j++]);
    }
    if (removed.length + added.length > limit) return null;
  }
  if (removed.length + added.length + (before.length - i) + (after.length - j) > limit) return null;
  while (i < before.length) removed.push(before[i++]);
  while (j < after.length) added.push(after[j++]);
  return { removed, added };
}
