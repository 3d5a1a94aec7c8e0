import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import './jsdom-layout';
import {
  formulaAtCursor,
  formulaInsertion,
  insertDetails,
  insertQuoteAuthor,
  linkAtCursor,
  linkChange,
  toggleCallout,
  toggleSmall,
  toggleSubscript,
  toggleSuperscript,
  wrapUrl,
} from '../src/panel';
import { parse, run, show } from './commands/fixture';

describe("the panel's own commands", () => {
  it.each([
    ['callout on a quote', toggleCallout, '> quo⸱ted', true, '> [!note] quoted⸱'],
    ['callout off', toggleCallout, '> [!tip] te⸱xt', true, 'text⸱'],
    ['callout on plain text, indented', toggleCallout, '  pla⸱in', true, '  > [!note] plain⸱'],
    ['callout on a blank line before a paragraph', toggleCallout, '⸱\nnext', true, '> [!note] ⸱\n\nnext'],
    ['callout inside code', toggleCallout, '```\nco⸱de\n```', true, '```\nco⸱de\n```'],
    ['small off', toggleSmall, '<small>x⸱</small>', true, 'x⸱'],
    ['small on an empty line', toggleSmall, '⸱', true, '<small></small>⸱'],
    ['small around a selection', toggleSmall, 'a ⟨word⟩ b', true, 'a <small>⟨word⟩</small> b'],
    ['superscript', toggleSuperscript, 'E⟨2⟩', true, 'E<sup>⟨2⟩</sup>'],
    ['subscript', toggleSubscript, 'H⟨2⟩O', true, 'H<sub>⟨2⟩</sub>O'],
    ['details from a list item', insertDetails, '- Сводка⸱', true, '<details>\n<summary>Сводка</summary>\n\n\n⸱\n\n</details>'],
    ['details on a blank line before text', insertDetails, '⸱\nnext', true, '<details>\n<summary></summary>\n\n\n⸱\n\n</details>\n\nnext'],
    ['quote author', insertQuoteAuthor, '  > Сказано⸱', true, '  > Сказано\n  > — ⸱'],
    ['quote author already there', insertQuoteAuthor, '> ⸱— Автор', true, '> — Автор⸱'],
    ['quote author outside a quote', insertQuoteAuthor, 'plain⸱', false, 'plain⸱'],
  ])('%s', (_name, command, before, handled, after) => {
    expect(run(before, command)).toEqual([handled, after]);
  });
});

const stateOf = (marked: string) => EditorState.create(parse(marked));

describe('link popover helpers', () => {
  it.each([
    ['two words selected', 'see ⟨two words⟩ here', { text: 'two words', url: '', editing: false }],
    ['an address selected', 'go ⟨https://example.org/a⟩', { text: '', url: 'https://example.org/a', editing: false }],
    ['a selection with blanks around it', 'a⟨ www.x.ru ⟩b', { text: '', url: 'www.x.ru', editing: false, from: 2, to: 10 }],
    ['the cursor in a link', 'a [si⸱te](https://x.ru) b', { text: 'site', url: 'https://x.ru', editing: true, from: 2, to: 22 }],
    ['a cursor on plain text', 'pla⸱in', { text: '', url: '', editing: false, from: 3, to: 3 }],
  ])('%s', (_name, marked, expected) => {
    expect(linkAtCursor(stateOf(marked))).toMatchObject(expected);
  });

  it.each([
    ['https://x.ru/a', 'https://x.ru/a'],
    ['', ''],
    ['my file.md', '<my file.md>'],
    ['a(b)', '<a(b)>'],
    ['x y<z>\\', '<x y\\<z\\>\\\\>'],
  ])('wrapUrl(%j) = %j', (url, wrapped) => expect(wrapUrl(url)).toBe(wrapped));

  it('writes the link: an empty address leaves the cursor between the parentheses, an empty text gives empty brackets', () => {
    const apply = (marked: string, text: string, url: string) => {
      const state = stateOf(marked);
      return show(state.update(linkChange(linkAtCursor(state), text, url)).state);
    };
    expect(apply('see ⟨two words⟩ here', 'two words', '')).toBe('see [two words](⸱) here');
    expect(apply('go ⟨https://x.ru⟩', '', 'https://x.ru')).toBe('go [](https://x.ru)⸱');
    expect(apply('a [si⸱te](https://x.ru) b', 'site', 'my file.md')).toBe('a [site](<my file.md>)⸱ b');
  });
});

describe('formula editor helpers', () => {
  it('edits the formula around the cursor, else the selection, else inserts at the cursor', () => {
    const insert = (marked: string, tex: string, block = false) => {
      const state = stateOf(marked);
      const start = formulaAtCursor(state);
      const spec = formulaInsertion(state, start, tex, block);
      return [start.text, spec ? show(state.update(spec).state) : null];
    };
    expect(insert('a $x^⸱2$ b', 'y^2')).toEqual(['x^2', 'a $y^2$⸱ b']);
    expect(insert('a $$ \\sum ⸱$$', '\\prod')).toEqual(['\\sum', 'a $\\prod$⸱']);
    expect(insert('a ⟨e=mc^2⟩ b', 'e=mc^2')).toEqual(['e=mc^2', 'a $e=mc^2$⸱ b']);
    expect(insert('text⸱', 'x', true)).toEqual(['', 'text\n$$x$$\n⸱']);
    expect(insert('⸱', 'x', true)).toEqual(['', '$$x$$\n⸱']);
    expect(insert('a⸱', '   ')).toEqual(['', null]);
  });
});
