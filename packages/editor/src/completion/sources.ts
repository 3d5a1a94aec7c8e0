import { autocompletion, closeCompletion, completionStatus, type Completion, type CompletionContext, type CompletionResult } from '@codemirror/autocomplete';
import { syntaxTree } from '@codemirror/language';
import { Prec, type EditorState, type Extension } from '@codemirror/state';
import { keymap, type EditorView } from '@codemirror/view';
import { editorRuntime } from '../runtime';
import { rankMatches } from './fuzzy';

const LIMIT = 8;
const CODE_NODES = new Set(['InlineCode', 'FencedCode', 'CodeBlock', 'CodeText']);
const TAG_BEFORE = /#[\p{L}\p{N}_/-]+$/u;
const WIKI_BEFORE = /\[\[[^\]\n|]*$/;
const collator = new Intl.Collator('ru');

/** The cursor sits in inline code or a code block. */
export function inCodeAtCursor(state: EditorState, pos: number): boolean {
  for (let node: { name: string; parent: unknown } | null = syntaxTree(state).resolveInner(pos, -1); node; node = node.parent as typeof node) {
    if (CODE_NODES.has(node.name)) return true;
  }
  return false;
}

/**
 * The host answers a query with a few candidates, so a list kept while typing on would soon show
 * what no longer matches (and lack what does). Every key asks again instead, synchronously, so that
 * the list on screen (and what Enter takes) always answers the text typed so far.
 */
function asked(source: (context: CompletionContext) => CompletionResult | null) {
  return (context: CompletionContext): CompletionResult | null => {
    const result = source(context);
    return result && { ...result, update: (_current, _from, _to, next) => source(next) };
  };
}

/** "#" and a tag's first characters: the vault's tags holding them, the most used first. */
export const tagCompletion = asked(function tags(context: CompletionContext): CompletionResult | null {
  const match = context.matchBefore(TAG_BEFORE);
  if (!match || inCodeAtCursor(context.state, context.pos)) return null;
  const query = match.text.slice(1);
  const lower = query.toLowerCase();
  const tags = context.state
    .facet(editorRuntime)
    .tags(query)
    .filter((entry) => entry.tag.toLowerCase().includes(lower))
    .sort((a, b) => b.count - a.count || collator.compare(a.tag, b.tag))
    .slice(0, LIMIT);
  if (tags.length === 0) return null;
  const options: Completion[] = tags.map((entry) => ({
    label: `#${entry.tag}`,
    apply: `#${entry.tag}`,
    type: 'keyword',
    detail: String(entry.count),
    boost: 0,
  }));
  return { from: match.from, options, filter: false };
});

/** Puts a chosen note title into the link, closing it unless "]]" already follows. */
export function wikiCompletionApply(title: string) {
  return (view: EditorView, _completion: Completion, from: number, to: number): void => {
    const closed = view.state.sliceDoc(to, to + 2) === ']]';
    view.dispatch({
      changes: { from, to, insert: closed ? title : `${title}]]` },
      selection: { anchor: from + title.length + 2 },
      userEvent: 'input.complete',
      scrollIntoView: true,
    });
  };
}

/** "[[" and the start of a title: the notes to link to, best match first. */
export const wikiCompletion = asked(function notes(context: CompletionContext): CompletionResult | null {
  const match = context.matchBefore(WIKI_BEFORE);
  if (!match || inCodeAtCursor(context.state, context.pos)) return null;
  const query = match.text.slice(2);
  const notes = rankMatches(context.state.facet(editorRuntime).notes(query), query, (note) => note.title, LIMIT);
  if (notes.length === 0) return null;
  const options: Completion[] = notes.map((note) => ({
    label: note.title,
    detail: note.path,
    type: 'text',
    apply: wikiCompletionApply(note.title),
  }));
  return { from: match.from + 2, options, filter: false };
});

/**
 * Escape while a lookup after a typed key is still under way and no list shows: the lookup is
 * dropped and the key goes on (to the find panel, to focus mode), since nothing on the screen took
 * it. An open list still takes Escape for itself.
 */
const dropPendingLookup = Prec.highest(
  keymap.of([
    {
      key: 'Escape',
      run: (view) => {
        // A lookup asked again while a list shows (dimmed until the answer comes) leaves Escape to
        // the list; the state tells no such list from none, its tooltip does.
        if (completionStatus(view.state) === 'pending' && view.dom.querySelector('.cm-tooltip-autocomplete') === null) closeCompletion(view);
        return false;
      },
    },
  ]),
);

/** Completion of tags and wiki links while typing; these two sources and no others. */
export const noteCompletion: Extension = [
  dropPendingLookup,
  autocompletion({
    override: [tagCompletion, wikiCompletion],
    activateOnTyping: true,
    maxRenderedOptions: LIMIT,
    icons: false,
    closeOnBlur: true,
  }),
];
