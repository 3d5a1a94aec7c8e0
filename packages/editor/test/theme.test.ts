import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, describe, expect, it } from 'vitest';
import './jsdom-layout';
import { headingScale, noteEditorExtensions } from '../src';

/** The CSS rules the mounted editor's style modules put into the document. */
function editorRules(): CSSRule[] {
  const sheets = [...document.styleSheets, ...(document.adoptedStyleSheets ?? [])];
  return sheets.flatMap((sheet) => [...sheet.cssRules]);
}

describe('base theme', () => {
  let view: EditorView | undefined;
  afterEach(() => view?.destroy());

  it('styles the preview classes, the heading scale and the reduced-motion rules', () => {
    view = new EditorView({ state: EditorState.create({ extensions: noteEditorExtensions() }), parent: document.body });
    const rules = editorRules();
    const css = rules.map((rule) => rule.cssText).join('\n');
    headingScale.forEach((level, index) => {
      expect(css).toMatch(new RegExp(`\\.cm-p-h${index + 1} \\{[^}]*font-size: calc\\(var\\(--p-fs\\) \\* ${level.size}\\)`));
    });
    for (const name of ['cm-p-mark', 'cm-p-highlight', 'cm-p-wiki-dangling', 'cm-p-table-rule', 'cm-p-taskbox', 'cm-p-find-count', 'cm-p-focus-hint']) {
      expect(css, name).toContain(`.${name}`);
    }
    expect(css).toMatch(/--p-list-mark-color: var\(--text-secondary\)/);
    const reduced = rules
      .filter((rule): rule is CSSMediaRule => rule instanceof CSSMediaRule && rule.conditionText.includes('prefers-reduced-motion'))
      .map((rule) => rule.cssText)
      .join('\n');
    expect(reduced).toMatch(/transition: none/);
    for (const name of ['cm-p-mark', 'cm-p-task-done', 'cm-p-focus-dim', 'cm-p-audio__fill', 'cm-p-taskbox-tick']) {
      expect(reduced, name).toContain(name);
    }
  });
});
