import {
  closeSearchPanel,
  findNext,
  findPrevious,
  getSearchQuery,
  openSearchPanel,
  replaceAll,
  replaceNext,
  search,
  SearchQuery,
  setSearchQuery,
} from '@codemirror/search';
import { StateEffect, type Extension } from '@codemirror/state';
import type { Command, EditorView, Panel, ViewUpdate } from '@codemirror/view';
import { editorCommandProviders } from '../commands';
import { editorStrings } from '../strings';
import { MatchIndex } from './counter';

/** Shows (true) or hides (false) the replace row of an open find panel. */
export const showReplaceEffect = StateEffect.define<boolean>();

function button(label: string, run: () => void, view: EditorView): HTMLButtonElement {
  const element = document.createElement('button');
  element.type = 'button';
  element.textContent = label;
  element.addEventListener('mousedown', (event) => event.preventDefault());
  element.addEventListener('click', (event) => {
    event.preventDefault();
    run();
    view.focus();
  });
  return element;
}

/** The editor's own find panel: one compact row above the text. */
export class FindPanel implements Panel {
  readonly dom: HTMLDivElement;
  readonly top = true;
  readonly searchInput: HTMLInputElement;
  readonly replaceInput: HTMLInputElement;
  readonly replaceButton: HTMLButtonElement;
  readonly replaceAllButton: HTMLButtonElement;
  readonly counter: HTMLSpanElement;
  private index: MatchIndex | null = null;

  constructor(readonly view: EditorView) {
    const strings = view.state.facet(editorStrings).find;
    const query = getSearchQuery(view.state);
    this.dom = document.createElement('div');
    this.dom.className = 'cm-p-find';
    this.dom.setAttribute('role', 'search');
    this.searchInput = this.field(strings.placeholder, query.search);
    this.searchInput.setAttribute('main-field', 'true');
    this.counter = document.createElement('span');
    this.counter.className = 'cm-p-find-count';
    this.replaceInput = this.field(strings.replacePlaceholder, query.replace);
    this.replaceButton = button(strings.replace, () => replaceNext(view), view);
    this.replaceAllButton = button(strings.replaceAll, () => replaceAll(view), view);
    this.dom.append(
      this.searchInput,
      this.counter,
      button(strings.previous, () => findPrevious(view), view),
      button(strings.next, () => findNext(view), view),
      this.replaceInput,
      this.replaceButton,
      this.replaceAllButton,
      button(strings.close, () => closeSearchPanel(view), view),
    );
    this.showReplace(false);
  }

  private field(label: string, value: string): HTMLInputElement {
    const input = document.createElement('input');
    input.type = 'text';
    input.placeholder = label;
    input.setAttribute('aria-label', label);
    input.value = value;
    input.addEventListener('input', () => this.commit());
    input.addEventListener('keydown', (event) => this.keydown(event));
    return input;
  }

  mount(): void {
    this.searchInput.focus();
    this.searchInput.select();
    this.renderCounter(null);
  }

  private commit(): void {
    const query = new SearchQuery({
      search: this.searchInput.value,
      replace: this.replaceInput.value,
      caseSensitive: false,
      literal: true,
    });
    if (!query.eq(getSearchQuery(this.view.state))) this.view.dispatch({ effects: setSearchQuery.of(query) });
    this.renderCounter(null);
  }

  private keydown(event: KeyboardEvent): void {
    const mod = event.ctrlKey || event.metaKey;
    const letter = event.key.toLowerCase();
    if (mod && !event.shiftKey && (letter === 'f' || letter === 'h')) {
      // The fields lie outside the editor's keymap: its find keys switch the replace row here too.
      event.preventDefault();
      (letter === 'f' ? openFind : openReplace)(this.view);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      (event.shiftKey ? findPrevious : findNext)(this.view);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      closeSearchPanel(this.view);
      this.view.focus();
    }
  }

  private showReplace(shown: boolean): void {
    const display = shown ? '' : 'none';
    this.replaceInput.style.display = display;
    this.replaceButton.style.display = display;
    this.replaceAllButton.style.display = display;
  }

  update(update: ViewUpdate): void {
    for (const transaction of update.transactions) {
      for (const effect of transaction.effects) {
        if (effect.is(showReplaceEffect)) this.showReplace(effect.value);
        else if (effect.is(setSearchQuery) && effect.value.search !== this.searchInput.value) {
          this.searchInput.value = effect.value.search;
        }
      }
    }
    if (update.docChanged || update.selectionSet || update.transactions.length > 0) {
      const continues = update.docChanged && this.index?.doc === update.startState.doc;
      this.renderCounter(continues ? update.changes : null);
    }
  }

  /** Draws "n из m"; the matches are counted once per query and kept up to date across edits. */
  renderCounter(changes: ViewUpdate['changes'] | null): void {
    const strings = this.view.state.facet(editorStrings).find;
    const query = getSearchQuery(this.view.state);
    if (!query.valid) {
      this.index = null;
      this.counter.textContent = '';
      return;
    }
    this.index = this.index
      ? this.index.update(query, this.view.state, changes)
      : MatchIndex.build(query, this.view.state);
    const total = this.index.starts.length;
    this.counter.textContent =
      total === 0 ? strings.empty : strings.count(this.index.current(this.view.state.selection.main.from), total);
  }
}

/**
 * The search package's opening already behaves as wanted: a closed panel opens seeded from a
 * selection of 1 to 100 characters; an open one whose field lacks focus is seeded anew and its
 * field focused and selected.
 */
const open: Command = openSearchPanel;

/** note.find: the panel without its replace row. */
export const openFind: Command = (view) => {
  view.dispatch({ effects: showReplaceEffect.of(false) });
  return open(view);
};

/** note.replace: the panel with its replace row. */
export const openReplace: Command = (view) => {
  const opened = open(view);
  view.dispatch({ effects: showReplaceEffect.of(true) });
  return opened;
};

/** Literal, case-blind search with the editor's own panel at the top, reached through the commands. */
export const findAndReplace: Extension = [
  search({ top: true, literal: true, caseSensitive: false, createPanel: (view) => new FindPanel(view) }),
  editorCommandProviders.of({ openFind, openReplace }),
];
