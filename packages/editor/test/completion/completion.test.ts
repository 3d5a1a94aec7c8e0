import { CompletionContext, type CompletionResult } from '@codemirror/autocomplete';
import { EditorState } from '@codemirror/state';
import { afterEach, describe, expect, it } from 'vitest';
import { defaultEditorRuntime, fuzzyScore, rankMatches, tagCompletion, wikiCompletion, type EditorRuntime } from '../../src';
import { editorOn, type Editor } from '../commands/fixture';

describe('fuzzyScore', () => {
  it.each([
    ['нот', 'Нотки', 3000 + 95],
    ['нот', 'Мои нотки', 2000 + 91],
    ['нот', 'аннотация', 1500 + 91],
    ['Нотки', 'нотки', 4000 + 95],
    ['ёж', 'Ежевика', 3000 + 93],
    ['еж', 'ёжик', 3000 + 96],
    ['план', 'Работа/план', 2000 + 89],
    ['план', '«план»', 2000 + 94],
    ['abc', 'a-b-c', 998],
    ['abc', 'xaxbxc', 997],
    ['az', `a${'x'.repeat(1000)}z`, 100],
    ['a.b', 'axb', null],
    ['(x', 'a (x', 2000 + 96],
    ['zz', 'abc', null],
    ['   ', 'anything', 0],
    ['x', 'y'.repeat(150) + 'x', 1500],
  ])('%s in %s scores %s', (query, text, score) => {
    expect(fuzzyScore(query, text)).toBe(score);
  });
});

describe('rankMatches', () => {
  const titles = ['яблоко', 'елки', 'Ёлка', 'ель', 'Елка', 'ёж', 'аист'];
  it.each([
    // "ёж" and "ель" are shorter, so score higher; the three of four letters tie and go by collation,
    // where "Ё" sorts with "Е" (in code points it would come first).
    ['best first, ties in Russian collation', 'е', 5, ['ёж', 'ель', 'Елка', 'Ёлка', 'елки']],
    ['an empty query keeps all in collation order', '', 10, ['аист', 'ёж', 'Елка', 'Ёлка', 'елки', 'ель', 'яблоко']],
    ['no match leaves nothing', 'щщ', 10, []],
  ])('%s', (_name, query, limit, want) => {
    expect(rankMatches(titles, query, (t) => t, limit)).toEqual(want);
  });
});

describe('tag and wiki-link completion', () => {
  let editors: Editor[] = [];
  afterEach(() => {
    for (const editor of editors) editor.view.destroy();
    editors = [];
  });

  const runtime: EditorRuntime = {
    ...defaultEditorRuntime,
    tags: () => [
      { tag: 'работа', count: 2 },
      { tag: 'отработка', count: 2 },
      { tag: 'раб', count: 9 },
      { tag: 'дом', count: 5 },
    ],
    notes: () => [
      { title: 'Ёлка', path: 'Ёлка.md' },
      { title: 'Алгебра', path: 'Учёба/Алгебра.md' },
      { title: 'ель', path: 'ель.md' },
    ],
  };

  function complete(source: typeof tagCompletion, marked: string): CompletionResult | null {
    const editor = editorOn(marked, { runtime });
    editors.push(editor);
    const state: EditorState = editor.view.state;
    return source(new CompletionContext(state, state.selection.main.head, false));
  }
  const labels = (result: CompletionResult | null) => result?.options.map((o) => `${o.label}${o.detail ? ` ${o.detail}` : ''}`) ?? null;

  it.each([
    ['"#" alone opens nothing', 'x #⸱', null],
    ['"#" and letters: the holders by count, ties in collation', 'x #раб⸱', ['#раб 9', '#отработка 2', '#работа 2']],
    ['inside inline code nothing opens', 'x `#раб⸱`', null],
    ['inside a code block nothing opens', '```\n#раб⸱\n```', null],
  ])('tags: %s', (_name, marked, want) => {
    expect(labels(complete(tagCompletion, marked))).toEqual(want);
  });

  it.each([
    ['"[[" alone lists the candidates in collation order', 'see [[⸱', ['Алгебра Учёба/Алгебра.md', 'Ёлка Ёлка.md', 'ель ель.md']],
    ['a query ranks by score, "ё" folded', 'see [[ёл⸱', ['ель ель.md', 'Ёлка Ёлка.md']],
    ['a subsequence still matches', 'see [[агб⸱', ['Алгебра Учёба/Алгебра.md']],
    ['after "|" nothing opens', 'see [[a|⸱', null],
    ['inside code nothing opens', '`[[⸱`', null],
  ])('wiki links: %s', (_name, marked, want) => {
    expect(labels(complete(wikiCompletion, marked))).toEqual(want);
  });

  it.each([
    ['closes the link', 'see [[Ал⸱ next', 'see [[Алгебра]]⸱ next'],
    ['does not add a second pair', 'see [[Ал⸱]] next', 'see [[Алгебра]]⸱ next'],
  ])('choosing a title %s', (_name, marked, want) => {
    const editor = editorOn(marked, { runtime });
    editors.push(editor);
    const { state } = editor.view;
    const result = wikiCompletion(new CompletionContext(state, state.selection.main.head, false))!;
    const option = result.options.find((o) => o.label === 'Алгебра')!;
    (option.apply as (...args: unknown[]) => void)(editor.view, option, result.from, state.selection.main.head);
    expect(editor.text()).toBe(want);
  });
});
