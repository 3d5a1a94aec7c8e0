/**
 * An empty pair of inline markers that a formatting key put in at the cursor ("**" and "**" with
 * nothing typed between) comes off when the caret leaves it without typing, by Enter, an arrow key
 * or a click, as a second press of the key takes it off; no stray markers are left to glue onto
 * what is typed later.
 */
import { EditorSelection, EditorState, StateEffect, StateField, type ChangeSpec, type StateCommand } from '@codemirror/state';

export interface EmptyPair {
  /** The position between the two markers. */
  at: number;
  open: string;
  close: string;
}

/** The empty pairs a formatting key has just put in, at the cursors of its transaction. */
export const emptyPairsPlaced = StateEffect.define<readonly EmptyPair[]>();

function intact(state: EditorState, pair: EmptyPair): boolean {
  const { doc } = state;
  if (pair.at < pair.open.length || pair.at + pair.close.length > doc.length) return false;
  return doc.sliceString(pair.at - pair.open.length, pair.at) === pair.open && doc.sliceString(pair.at, pair.at + pair.close.length) === pair.close;
}

function hasCursorAt(selection: EditorSelection, pos: number): boolean {
  return selection.ranges.some((range) => range.empty && range.head === pos);
}

/** The pairs still empty, in place, with a cursor between their markers. */
const emptyPairs = StateField.define<readonly EmptyPair[]>({
  create: () => [],
  update(pairs, tr) {
    for (const effect of tr.effects) {
      if (!effect.is(emptyPairsPlaced)) continue;
      // A pair put into an empty pair ("**" then "*") is one pair with both markers: "***" and "***".
      return effect.value
        .map((pair) => {
          const outer = pairs.find((old) => tr.changes.mapPos(old.at, -1) === pair.at - pair.open.length);
          return outer ? { at: pair.at, open: outer.open + pair.open, close: pair.close + outer.close } : pair;
        })
        .filter((pair) => intact(tr.state, pair));
    }
    if (pairs.length === 0) return pairs;
    const kept = pairs
      .map((pair) => ({ ...pair, at: tr.changes.mapPos(pair.at, -1) }))
      .filter((pair) => intact(tr.state, pair) && hasCursorAt(tr.state.selection, pair.at));
    return kept.length === pairs.length && kept.every((pair, i) => pair.at === pairs[i]!.at) ? pairs : kept;
  },
});

function removalOf(pairs: readonly EmptyPair[]): ChangeSpec[] {
  return pairs.flatMap((pair) => [
    { from: pair.at - pair.open.length, to: pair.at },
    { from: pair.at, to: pair.at + pair.close.length },
  ]);
}

/** A move of the caret alone (an arrow key, a click) out of an empty pair takes the pair off. */
const leaveOnMove = EditorState.transactionFilter.of((tr) => {
  if (tr.docChanged || !tr.selection || tr.effects.some((effect) => effect.is(emptyPairsPlaced))) return tr;
  const pairs = tr.startState.field(emptyPairs, false) ?? [];
  const left = pairs.filter((pair) => intact(tr.startState, pair) && !hasCursorAt(tr.selection!, pair.at));
  if (left.length === 0) return tr;
  return [tr, { changes: removalOf(left), sequential: true }];
});

/**
 * Enter in an empty pair: the pair comes off first and the key goes on to the other Enter handlers,
 * which then see the line as it was before the formatting key (an empty list item stays empty).
 */
export const leaveEmptyPairOnEnter: StateCommand = ({ state, dispatch }) => {
  const pairs = (state.field(emptyPairs, false) ?? []).filter((pair) => intact(state, pair));
  if (pairs.length === 0) return false;
  dispatch(state.update({ changes: removalOf(pairs), userEvent: 'input.format' }));
  return false;
};

/** The state the two rules above need: the field of placed pairs and the filter on caret moves. */
export const emptyPairCleanup = [emptyPairs, leaveOnMove];
