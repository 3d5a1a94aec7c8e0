import { undoDepth } from '@codemirror/commands';
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, describe, expect, it } from 'vitest';
import './jsdom-layout';
import { noteEditorExtensions, setImageWidthInText } from '../src';

describe('image widths in the text', () => {
  let view: EditorView | undefined;
  afterEach(() => view?.destroy());
  const widthOf = (doc: string, path: string, width: number) => {
    view = new EditorView({ state: EditorState.create({ doc, extensions: noteEditorExtensions() }), parent: document.body });
    setImageWidthInText(view, path, width);
    return view.state.doc.toString();
  };

  it.each<[string, string, string, number, string]>([
    ['adds a width', '![Кот](a.png)', 'a.png', 320, '![Кот|320](a.png)'],
    ['replaces a width', '![Кот|1200](a.png)', 'a.png', 480, '![Кот|480](a.png)'],
    ['keeps a pipe that is no width', '![a|b](a.png)', 'a.png', 200, '![a|b|200](a.png)'],
    ['five digits are no width', '![x|12345](a.png)', 'a.png', 200, '![x|12345|200](a.png)'],
    ['empty alt', '![](a.png)', 'a.png', 64, '![|64](a.png)'],
    ['angle brackets around the destination', '![x](<a.png>)', 'a.png', 90, '![x|90](<a.png>)'],
    ['every image of the path, with a title', '![a](a.png "t") and ![b|9](a.png)', 'a.png', 50, '![a|50](a.png "t") and ![b|50](a.png)'],
    ['other paths stay', '![a](b.png) ![c](a.png.bak)', 'a.png', 50, '![a](b.png) ![c](a.png.bak)'],
    ['not inside fenced code', '```\n![a](a.png)\n```\n\n![b](a.png)', 'a.png', 70, '```\n![a](a.png)\n```\n\n![b|70](a.png)'],
    ['not inside indented code', '    ![a](a.png)\n\ntext ![b](a.png)', 'a.png', 70, '    ![a](a.png)\n\ntext ![b|70](a.png)'],
  ])('%s', (_name, doc, path, width, expected) => {
    expect(widthOf(doc, path, width)).toBe(expected);
  });

  it('makes one undo step, and none when the width is already there', () => {
    widthOf('![a](a.png) ![b](a.png)', 'a.png', 10);
    expect(undoDepth(view!.state)).toBe(1);
    setImageWidthInText(view!, 'a.png', 10);
    expect(undoDepth(view!.state)).toBe(1);
  });
});
