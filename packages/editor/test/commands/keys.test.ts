import { runScopeHandlers } from '@codemirror/view';
import { describe, expect, it } from 'vitest';
import type { EditorMode } from '../../src/preview';
import { editorOn } from './fixture';

/** "Mod-Shift-x" as the key event a keyboard sends (Mod is Ctrl here). */
function keyEvent(name: string): KeyboardEvent {
  const parts = name.split('-');
  const key = parts.pop()!;
  const has = (mod: string) => parts.includes(mod);
  const event = new KeyboardEvent('keydown', {
    key: key.length === 1 && has('Shift') ? key.toUpperCase() : key,
    ctrlKey: has('Mod') || has('Ctrl'),
    shiftKey: has('Shift'),
    altKey: has('Alt'),
    bubbles: true,
    cancelable: true,
  });
  // The key's code, by which the keymap finds the binding of a shifted letter.
  if (key.length === 1) Object.defineProperty(event, 'keyCode', { value: key.toUpperCase().charCodeAt(0) });
  return event;
}

function press(marked: string, keys: string[], mode: EditorMode = 'pro'): [boolean, string] {
  const editor = editorOn(marked, { mode });
  let consumed = false;
  for (const key of keys) consumed = runScopeHandlers(editor.view, keyEvent(key), 'editor');
  const out = editor.text();
  editor.view.destroy();
  return [consumed, out];
}

type Case = [name: string, before: string, keys: string[], after: string, consumed?: boolean, mode?: EditorMode];

describe('Enter', () => {
  it.each<Case>([
    ['after a closing bold mark at the line end, simple mode', 'ends with **bold**⸱', ['Enter'], 'ends with **bold**\n⸱', true, 'simple'],
    ['after closing code and wiki marks', 'a `code`⸱ [[Scratch]]', ['End', 'Enter'], 'a `code` [[Scratch]]\n⸱', true, 'simple'],
    ['at the end of a line: one line break, not two', 'one⸱', ['Enter'], 'one\n⸱'],
    ['after a link at the line end keeps the link whole', '[a](b)⸱', ['Enter'], '[a](b)\n⸱'],
    ['continues a list without a blank line', '- a⸱', ['Enter'], '- a\n- ⸱'],
    ['continues a numbered list', '1. a⸱', ['Enter'], '1. a\n2. ⸱'],
    ['continues a task list with an open box', '- [x] a⸱', ['Enter'], '- [x] a\n- [ ] ⸱'],
    ['on an empty top-level item at the end leaves the list on a new last line', '- a\n- ⸱', ['Enter'], '- a\n\n⸱'],
    ['on an empty task item leaves the list', '- [ ] a\n- [ ] ⸱\nb', ['Enter'], '- [ ] a\n⸱\nb'],
    ['on an empty nested item the list command outdents it', '- a\n  - ⸱', ['Enter'], '- a\n- ⸱'],
    ['on a lone ">" at the end of the text leaves the quote on a new last line', '> a\n> ⸱', ['Enter'], '> a\n\n⸱'],
    ['simple mode: right after a heading marker opens a line above', 'x\n\n## ⸱Title', ['Enter'], 'x\n\n\n## ⸱Title', true, 'simple'],
    // In simple mode the quote marker is hidden: an empty quote line ends the quote as in pro mode, and a
    // caret before the hidden marker stands where one after it does.
    ['simple mode: on a lone ">" under a callout leaves the quote', '> [!tip] Clean\n> body\n> ⸱', ['Enter'], '> [!tip] Clean\n> body\n\n⸱', true, 'simple'],
    ['simple mode: before the hidden ">" of an empty quote line leaves the quote', '> a\n⸱> \nb', ['Enter'], '> a\n⸱\nb', true, 'simple'],
    ['simple mode: before the hidden ">" of a quoted line opens a line above', 'x\n\n⸱> quoted', ['Enter'], 'x\n\n\n> ⸱quoted', true, 'simple'],
    ['pro mode: right after a heading marker splits as usual', '## ⸱Title', ['Enter'], '## \n⸱Title'],
    ['after a fence and a language opens the block', '```js⸱', ['Enter'], '```js\n⸱\n```'],
    ['inside the run of backticks jumps to the line end first', '``⸱`', ['Enter'], '```\n⸱\n```'],
    ['with text after the cursor the text goes inside', '```⸱js', ['Enter'], '```\n⸱js\n```'],
    ['on the opening line of a closed block only adds a line', '```js⸱\nx\n```', ['Enter'], '```js\n⸱\nx\n```'],
    ['four backticks are never closed', '````⸱', ['Enter'], '````\n⸱'],
    ['at the end of a rule under a paragraph', 'para\n---⸱', ['Enter'], 'para\n\n---\n⸱'],
    ['Shift-Enter is a plain line break even in a list', '- a⸱', ['Shift-Enter'], '- a\n⸱'],
    // An empty pair of markers put in by a formatting key comes off when Enter leaves it.
    ['after bold with nothing typed, the empty pair goes', 'x ⸱', ['Mod-b', 'Enter'], 'x \n⸱'],
    ['after underline with nothing typed, simple mode', 'x ⸱', ['Mod-Shift-u', 'Enter'], 'x \n⸱', true, 'simple'],
    ['on an empty item after italic, the list is left as without it', '- a\n- ⸱', ['Mod-i', 'Enter'], '- a\n\n⸱'],
    ['bold, then italic inside it, with nothing typed: both pairs go', 'x ⸱', ['Mod-b', 'Mod-i', 'Enter'], 'x \n⸱'],
    ['a pair with text typed in stays', 'x ⟨w⟩', ['Mod-b', 'End', 'Enter'], 'x **w**\n⸱'],
  ])('%s', (_name, before, keys, after, consumed = true, mode = 'pro') => {
    expect(press(before, keys, mode)).toEqual([consumed, after]);
  });
});

describe('Backspace and Delete', () => {
  it.each<Case>([
    // Leaving a list: a top-level empty item loses marker and indentation; a nested one outdents.
    ['on an empty task item under another leaves the list on a new last line', '- [ ] three\n- [ ] ⸱', ['Backspace'], '- [ ] three\n\n⸱'],
    ['on an empty bullet between items empties the line', '- a\n- ⸱\n- b', ['Backspace'], '- a\n⸱\n- b'],
    ['on an empty nested item the Markdown package takes the marker as before', '- a\n  - ⸱', ['Backspace'], '- a\n  ⸱'],
    // Simple mode: hidden markers are passed over, and an emptied span takes them along.
    ['simple mode: after a closing mark deletes the letter before it', 'word **bold**⸱', ['Backspace'], 'word **bol⸱**', true, 'simple'],
    ['simple mode: the last letter of a span takes its marks', 'word **b⸱**', ['Backspace'], 'word ⸱', true, 'simple'],
    ['simple mode: nested spans emptied together', 'a ***x***⸱', ['Backspace'], 'a ⸱', true, 'simple'],
    ['simple mode: after an opening mark deletes the blank before it', 'a **⸱b**', ['Backspace'], 'a⸱**b**', true, 'simple'],
    ['simple mode: a wiki link alike', 'a [[x]]⸱', ['Backspace'], 'a ⸱', true, 'simple'],
    ['simple mode: inline code alike', 'a `yz`⸱', ['Backspace'], 'a `y⸱`', true, 'simple'],
    ['simple mode: strike and highlight alike', '~~s~~ ==z==⸱', ['Backspace', 'Home', 'Delete'], '⸱ ', true, 'simple'],
    ['simple mode: a styling tag pair alike', 'a <u>w</u>⸱', ['Backspace'], 'a ⸱', true, 'simple'],
    ['simple mode: Delete before an opening mark deletes the letter after it', '⸱**bold** x', ['Delete'], '**⸱old** x', true, 'simple'],
    ['simple mode: Delete of the last letter takes the marks', 'a ⸱*i* b', ['Delete'], 'a ⸱ b', true, 'simple'],
    ['simple mode: a selected span text goes with its marks', 'a **⟨bold⟩** b', ['Backspace'], 'a ⸱ b', true, 'simple'],
    ['pro mode: the marks are characters', 'word **bold**⸱', ['Backspace'], 'word **bold*⸱'],
  ])('%s', (_name, before, keys, after, consumed = true, mode = 'pro') => {
    expect(press(before, keys, mode)).toEqual([consumed, after]);
  });
});

describe('Tab and Shift-Tab in lists', () => {
  it.each<Case>([
    ['indents under the item above', '- a\n- ⸱b', ['Tab'], '- a\n  - ⸱b'],
    ['by the width of a numbered marker', '1. a\n1. ⸱b', ['Tab'], '1. a\n   1. ⸱b'],
    ['by the width of a two-digit marker', '10. a\n11. ⸱b', ['Tab'], '10. a\n    11. ⸱b'],
    ['with its children', '- a\n- ⸱b\n  - c', ['Tab'], '- a\n  - ⸱b\n    - c'],
    ['an item and its child selected move once', '- a\n- ⟨b\n  - c⟩', ['Tab'], '- a\n  - ⟨b\n    - c⟩'],
    ['the first item stays; the key moves the focus on', '- ⸱a\n- b', ['Tab'], '- ⸱a\n- b', false],
    ['a plain paragraph: nothing, the focus moves on', 'te⸱xt', ['Tab'], 'te⸱xt', false],
    ['ten columns deep: nothing more', '- a\n          - b\n          - ⸱c', ['Tab'], '- a\n          - b\n          - ⸱c', false],
    ['Shift-Tab outdents to the parent', '- a\n  - b\n    - ⸱c', ['Shift-Tab'], '- a\n  - b\n  - ⸱c'],
    ['Shift-Tab on a top-level item: nothing, not consumed', '- ⸱a', ['Shift-Tab'], '- ⸱a', false],
  ])('%s', (_name, before, keys, after, consumed = true) => {
    expect(press(before, keys)).toEqual([consumed, after]);
  });
});

describe('the other keys', () => {
  it.each<Case>([
    ['Ctrl+B bolds the selection', '⟨word⟩', ['Mod-b'], '**⟨word⟩**'],
    ['Ctrl+I italicises', '⟨word⟩', ['Mod-i'], '*⟨word⟩*'],
    ['Ctrl+U highlights instead of undoing a selection', '⟨word⟩', ['Mod-u'], '==⟨word⟩=='],
    ['Ctrl+Shift+7 numbers the lines', '⟨a\nb⟩', ['Mod-Shift-7'], '1. ⟨a\n2. b⟩'],
    ['Ctrl+Shift+O numbers the lines', '⟨a\nb⟩', ['Mod-Shift-o'], '1. ⟨a\n2. b⟩'],
    ['Ctrl+2 makes a heading', 'Ti⸱tle', ['Mod-2'], '## Ti⸱tle'],
    ['Ctrl+Enter ticks the task of the line', '- [ ] a⸱', ['Mod-Enter'], '- [x] a⸱'],
    ['Ctrl+Enter without a task inserts a blank line below', 'a⸱\nb', ['Mod-Enter'], 'a\n⸱\nb'],
    ['Ctrl+A selects the whole note', 'o⸱ne\ntwo\nthree', ['Mod-a'], '⟨one\ntwo\nthree⟩'],
    ['Ctrl+D copies the line below', 'a⸱', ['Mod-d'], 'a\na⸱'],
    ['Alt+Up moves the line up', 'a\nb⸱', ['Alt-ArrowUp'], 'b⸱\na'],
    ['Ctrl+Shift+K makes a task instead of deleting the line', 'a⸱', ['Mod-Shift-k'], '- [ ] a⸱'],
    ['Backspace after an empty list marker takes the marker', '- ⸱', ['Backspace'], '⸱'],
  ])('%s', (_name, before, keys, after, consumed = true) => {
    expect(press(before, keys)).toEqual([consumed, after]);
  });

  it('Ctrl+Z undoes typing and Ctrl+Y brings it back', () => {
    const editor = editorOn('one⸱');
    editor.view.dispatch({ changes: { from: 3, insert: ' two' }, selection: { anchor: 7 }, userEvent: 'input.type' });
    expect(runScopeHandlers(editor.view, keyEvent('Mod-z'), 'editor')).toBe(true);
    expect(editor.text()).toBe('one⸱');
    expect(runScopeHandlers(editor.view, keyEvent('Mod-y'), 'editor')).toBe(true);
    expect(editor.text()).toBe('one two⸱');
    editor.view.destroy();
  });

  it('Ctrl+Shift+V declines and leaves the key to the system paste', () => {
    expect(press('a⸱', ['Mod-Shift-v'])).toEqual([false, 'a⸱']);
  });
});
