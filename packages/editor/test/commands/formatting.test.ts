import type { Command } from '@codemirror/view';
import { describe, expect, it } from 'vitest';
import {
  insertCodeBlock,
  insertLink,
  insertRule,
  insertTable,
  insertWikiLink,
  setBlockLevel,
  toggleBold,
  toggleBulletList,
  toggleBulletListWith,
  toggleHighlight,
  toggleInlineCode,
  toggleItalic,
  toggleOrderedList,
  toggleQuote,
  toggleStrike,
  toggleTaskList,
  toggleUnderline,
} from '../../src';
import { run } from './fixture';

type Case = [name: string, before: string, command: Command, after: string, handled?: boolean];

function table(cases: Case[]) {
  it.each(cases)('%s', (_name, before, command, after, handled = true) => {
    expect(run(before, command)).toEqual([handled, after]);
  });
}

describe('inline marks', () => {
  table([
    ['bold wraps the selection and keeps it selected', '⟨word⟩', toggleBold, '**⟨word⟩**'],
    ['bold again takes the marks off', '**⟨word⟩**', toggleBold, '⟨word⟩'],
    ['bold with the marks selected takes them off', '⟨**word**⟩', toggleBold, '⟨word⟩'],
    ['blanks around the selection stay outside', '⟨ word ⟩', toggleBold, ' **⟨word⟩** '],
    ['a cursor in a word gets empty marks', 'wo⸱rd', toggleBold, 'wo**⸱**rd'],
    ['empty marks come off again', 'wo**⸱**rd', toggleBold, 'wo⸱rd'],
    // A second press after typing into the marks ends the span: the cursor steps past the closing marker.
    ['bold before its closing marks steps past them', 'word **bold⸱** plain', toggleBold, 'word **bold**⸱ plain'],
    ['italic before its closing mark steps past it', 'word *it⸱*', toggleItalic, 'word *it*⸱'],
    ['strike before its closing marks steps past them', '~~st⸱~~', toggleStrike, '~~st~~⸱'],
    ['highlight before its closing marks steps past them', '==hi⸱==', toggleHighlight, '==hi==⸱'],
    ['code before its closing backtick steps past it', 'a `co⸱` b', toggleInlineCode, 'a `co`⸱ b'],
    ['underline before its closing tag steps past it', '<u>u⸱</u>', toggleUnderline, '<u>u</u>⸱'],
    ['an empty underline pair comes off', 'a <u>u</u> b<u>⸱</u>', toggleUnderline, 'a <u>u</u> b⸱'],
    ['bold before the inner bold of bold italic steps past it', '***x⸱***', toggleBold, '***x**⸱*'],
    ['bold before a closing italic mark opens bold', 'a *it⸱* b', toggleBold, 'a *it**⸱*** b'],
    ['an empty italic pair after italic comes off', '*it**⸱*', toggleItalic, '*it*⸱'],
    ['italic in an empty bold pair opens italic', 'a **⸱** b', toggleItalic, 'a ***⸱*** b'],
    ['an empty italic pair in an empty bold pair comes off', 'a ***⸱*** b', toggleItalic, 'a **⸱** b'],
    ['italic inside bold', '**⟨x⟩**', toggleItalic, '***⟨x⟩***'],
    ['italic off inside bold italic', '***⟨x⟩***', toggleItalic, '⟨**x**⟩'],
    ['a cursor in a link takes the whole link', '[a⸱](b)', toggleBold, '**⟨[a](b)⟩**'],
    ['a selection from inside bold widens to the marks', '**bo⟨ld** text⟩', toggleBold, '**⟨**bold** text⟩**'],
    ['part of a bold word removes the bold', '**b⟨ol⟩d**', toggleBold, '⟨bold⟩'],
    ['across two paragraphs nothing changes', 'o⟨ne\n\ntw⟩o', toggleBold, 'o⟨ne\n\ntw⟩o'],
    ['highlight on an empty line under text breaks the line first', 'text\n⸱', toggleHighlight, 'text\n\n==⸱=='],
    ['strike on an empty line would open a fence: nothing', 'text\n⸱\n', toggleStrike, 'text\n⸱\n'],
    ['strike on the word under the cursor at a fence-like spot', '⸱word', toggleStrike, '~~⟨word⟩~~'],
    ['underline uses the tags', '⟨u⟩', toggleUnderline, '<u>⟨u⟩</u>'],
    ['inside a code block nothing changes, the key is taken', '```\n⟨code⟩\n```', toggleBold, '```\n⟨code⟩\n```'],
  ]);
});

describe('block markers', () => {
  table([
    // The selection moves right with a marker inserted at its edge.
    ['bullets on three lines', '⟨a\nb\nc⟩', toggleBulletList, '- ⟨a\n- b\n- c⟩'],
    ['bullets again take them off', '⟨- a\n- b⟩', toggleBulletList, '⟨a\nb⟩'],
    ['mixed bullets come off together', '⟨* a\n- b⟩', toggleBulletList, '⟨a\nb⟩'],
    ['a star bullet when asked for', '⸱a', toggleBulletListWith('*'), '* ⸱a'],
    ['numbers go on after the item above', '3. x\n⟨a\nb⟩', toggleOrderedList, '3. x\n4. ⟨a\n5. b⟩'],
    ['numbers start at 1 after a blank line', '3. x\n\n⟨a\nb⟩', toggleOrderedList, '3. x\n\n1. ⟨a\n2. b⟩'],
    ['a numbered item becomes a task', '1. ⸱a', toggleTaskList, '- [ ] ⸱a'],
    ['a task comes off', '- [x] ⸱a', toggleTaskList, '⸱a'],
    ['a heading becomes a list item', '## ⸱Title', toggleBulletList, '- ⸱Title'],
    ['quote on a line', 'a⸱', toggleQuote, '> a⸱'],
    ['a bullet on an empty line under a paragraph breaks the line first', 'para\n⸱', toggleBulletList, 'para\n\n- ⸱'],
    ['a quote there needs no break', 'para\n⸱', toggleQuote, 'para\n> ⸱'],
    ['a bullet on an empty line above a paragraph pushes it down', '⸱\npara', toggleBulletList, '- ⸱\n\npara'],
    ['code lines are skipped', '⟨a\n```\nx\n```⟩', toggleBulletList, '- ⟨a\n```\nx\n```⟩'],
    ['only code lines: nothing, handled', '```\n⸱x\n```', toggleQuote, '```\n⸱x\n```'],
  ]);
});

describe('headings and paragraphs', () => {
  table([
    ['heading 2 on a plain line', 'Ti⸱tle', setBlockLevel(2), '## Ti⸱tle'],
    ['heading 2 again takes it off', '## Ti⸱tle', setBlockLevel(2), 'Ti⸱tle'],
    ['another level replaces the marker', '# Ti⸱tle', setBlockLevel(3), '### Ti⸱tle'],
    ['a setext heading becomes an ATX one, its underline emptied', 'Ti⸱tle\n===', setBlockLevel(2), '## Ti⸱tle\n\n'],
    ['a setext heading in the middle', 'Ti⸱tle\n---\ntext', setBlockLevel(1), '# Ti⸱tle\n\ntext'],
    ['a heading on an empty line under a list breaks the line', '- a\n⸱', setBlockLevel(1), '- a\n\n# ⸱'],
    ['paragraph takes a quote marker off', '> quo⸱ted', setBlockLevel(0), 'quo⸱ted'],
    ['paragraph on a plain line declines', 'pla⸱in', setBlockLevel(0), 'pla⸱in', false],
    ['paragraph on a setext heading empties the underline', 'Ti⸱tle\n---\nx', setBlockLevel(0), 'Ti⸱tle\n\nx'],
  ]);
});

describe('inserted constructs', () => {
  table([
    ['a code block on an empty first line', '⸱', insertCodeBlock, '```\n⸱\n```'],
    ['a code block below a line of text', 'text⸱', insertCodeBlock, 'text\n\n```\n⸱\n```'],
    ['a code block around the selected lines', 'a⟨b\nc⟩d', insertCodeBlock, '```\n⟨ab\ncd⟩\n```'],
    ['a link around the selection', '⟨site⟩', insertLink, '[site](⸱)'],
    ['a link on an empty line above text', '⸱\ntext', insertLink, '[](⸱)\n\ntext'],
    ['a wiki link around the selection', '⟨Plan⟩', insertWikiLink, '[[Plan⸱]]'],
    [
      'a table below text',
      'text⸱',
      insertTable,
      'text\n\n| ⸱Колонка | Колонка | Колонка |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |',
    ],
    ['a rule on an empty line under a paragraph gets a blank line first', 'para\n⸱', insertRule, 'para\n\n---\n⸱'],
    ['a rule below text', 'text⸱', insertRule, 'text\n\n---\n⸱'],
    ['inside code nothing is inserted', '```\n⸱\n```', insertRule, '```\n⸱\n```'],
  ]);
});
