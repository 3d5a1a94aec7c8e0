import { LanguageDescription, LanguageSupport, StreamLanguage } from '@codemirror/language';
import './jsdom-layout';
import { EditorState, type Extension } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, describe, expect, it } from 'vitest';
import { CODE_LANGUAGE_NAMES, codeBlockLanguages, noteMarkdown } from '../src/syntax';

describe('code block languages', () => {
  it('takes all 24 names from the catalogue, in order', () => {
    expect(codeBlockLanguages.map((language) => language.name)).toEqual([...CODE_LANGUAGE_NAMES]);
  });

  it.each<[string, string | null]>([
    ['js', 'JavaScript'],
    ['JS', 'JavaScript'],
    ['node', 'JavaScript'],
    ['sh', 'Shell'],
    ['python3', 'Python'],
    ['c++', 'C++'],
    ['C#', 'C#'],
    ['yml', 'YAML'],
    ['py', null],
    ['rs', null],
    ['md', null],
    ['xcs', null],
  ])('the info word %j names %j', (word, language) => {
    expect(LanguageDescription.matchLanguageName(codeBlockLanguages, word, true)?.name ?? null).toBe(language);
  });
});

describe('loading a block language', () => {
  let view: EditorView | undefined;
  afterEach(() => view?.destroy());

  const until = async (test: () => boolean) => {
    for (let i = 0; i < 1000 && !test(); i++) await new Promise((done) => setTimeout(done, 10));
    return test();
  };
  // jsdom never measures, so the view gets no first update to pick up a pending grammar: give it one.
  const mount = (doc: string, extensions: Extension) => {
    view = new EditorView({ state: EditorState.create({ doc, extensions }), parent: document.body });
    view.dispatch({});
  };

  it('tries a failed load again on the next parse', async () => {
    let attempts = 0;
    const words = StreamLanguage.define({ token: (stream) => (stream.next(), 'keyword'), name: 'flaky' });
    const flaky = LanguageDescription.of({
      name: 'Flaky',
      load: async () => {
        attempts++;
        if (attempts === 1) throw new Error('chunk failed to load');
        return new LanguageSupport(words);
      },
    });
    const doc = '```flaky\nabc\n```\n';
    const logged: unknown[] = [];
    const extensions = [noteMarkdown({ codeLanguages: [flaky] }), EditorView.exceptionSink.of((err) => logged.push(err))];
    mount(doc, extensions);
    expect(await until(() => logged.length === 1)).toBe(true);
    // The next parse (here after an edit) asks for the grammar again, and this time it arrives.
    view!.dispatch({ changes: { from: view!.state.doc.length, insert: 'more\n' } });
    expect(await until(() => flaky.support !== undefined)).toBe(true);
    expect(attempts).toBe(2);
  });
});
