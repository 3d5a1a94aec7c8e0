import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { describe, expect, it } from 'vitest';
import './jsdom-layout';
import { insertImageMarkdown, noteEditorExtensions, setImageWidthInText } from '../src';

const IMG = '![](a.png)';

function run(doc: string, cursor: number, edit: (view: EditorView) => void) {
  const view = new EditorView({ state: EditorState.create({ doc, selection: { anchor: cursor }, extensions: noteEditorExtensions() }), parent: document.body });
  edit(view);
  const out = { text: view.state.doc.toString(), cursor: view.state.selection.main.head };
  view.destroy();
  return out;
}

describe('inserting an attached image', () => {
  it.each([
    ['after a line of text, as a block of its own', 'text', 4, `text\n\n${IMG}\n`, 17],
    ['on an empty line', '', 0, `${IMG}\n`, 11],
    ['on an image row: appended after a blank', '![](b.png)', 3, `![](b.png) ${IMG}`, 21],
    ['on an image row ending in a blank', '![](b.png) ', 0, `![](b.png) ${IMG}`, 21],
    ['on the blank line under an image row: that row grows', '![](b.png)\n', 11, `![](b.png) ${IMG}\n`, 21],
    ['a row with text beside its image is no image row', '![](b.png) see', 0, `![](b.png) see\n\n${IMG}\n`, 27],
  ])('%s', (_name, doc, cursor, text, at) => {
    expect(run(doc, cursor, (view) => insertImageMarkdown(view, IMG))).toEqual({ text, cursor: at });
  });

  it('a null width takes the width out of the alt text', () => {
    expect(run('![cat|320](a.png) ![dog](a.png)', 0, (view) => setImageWidthInText(view, 'a.png', null)).text).toBe('![cat](a.png) ![dog](a.png)');
  });
});
