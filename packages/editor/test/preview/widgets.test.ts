import { describe, expect, it, vi } from 'vitest';
import { forceParsing } from '@codemirror/language';
import { defaultEditorRuntime, type EditorRuntime } from '../../src/runtime';
import { selectImage } from '../../src/preview';
import { clockText, imageAlt, nextRate, rateText } from '../../src/preview/widgets';
import { editorOn } from '../commands/fixture';

const runtime = (extra: Partial<EditorRuntime> = {}): EditorRuntime => ({
  ...defaultEditorRuntime,
  resolveAttachment: (path) => (path.startsWith('gone') ? null : `blob:${path}`),
  attachmentSize: () => '12 КБ',
  ...extra,
});

/** The editor on the text with its parse finished, as a busy test machine may not have it at once. */
function shown(text: string, extra: Partial<EditorRuntime> = {}) {
  const editor = editorOn(`${text}\n\nend⸱`, { runtime: runtime(extra) });
  forceParsing(editor.view, editor.view.state.doc.length, 5000);
  return { editor, dom: editor.view.contentDOM };
}

describe('preview widgets in the editor', () => {
  it('draws images with their width and alt, a remote one as a placeholder naming its address, and nothing for an unresolved path', () => {
    const { editor, dom } = shown('![Photo|320](a.png) ![big|9999](b.png) ![zero|0](c.png) ![n|12345](d.png)\n\n![w](https://x.ru/p.png)\n\n![x](gone.png)');
    const imgs = [...dom.querySelectorAll<HTMLImageElement>('img.cm-p-image')];
    expect(imgs.map((i) => [i.alt, i.style.width, i.dataset.pSrc])).toEqual([
      ['Photo', '320px', 'a.png'],
      ['big', '4000px', 'b.png'],
      ['zero', '0px', 'c.png'],
      ['n|12345', '', 'd.png'],
    ]);
    const remote = dom.querySelector('.cm-p-image-remote');
    expect(remote?.textContent).toBe('Изображение из сетиhttps://x.ru/p.png');
    expect(dom.querySelector('[data-p-src="gone.png"]')).toBeNull();
    editor.view.destroy();
  });

  it('shows the missing box when a picture fails to load', () => {
    const { editor, dom } = shown('![Cat](a.png)');
    dom.querySelector('img.cm-p-image')!.dispatchEvent(new Event('error'));
    expect(dom.querySelector('.cm-p-image-missing')?.textContent).toBe('Cat');
    editor.view.destroy();
  });

  it('selects every image of a path with grips, keeping the loaded picture', () => {
    const { editor, dom } = shown('![a](p.png)\n\n![b](p.png)');
    const before = dom.querySelector('img.cm-p-image');
    editor.view.dispatch({ effects: selectImage.of('p.png') });
    expect(dom.querySelectorAll('.cm-p-image-wrap-sel')).toHaveLength(2);
    expect([...dom.querySelectorAll<HTMLElement>('.cm-p-image-grip')].map((g) => g.dataset.pGrip)).toEqual(['nw', 'ne', 'sw', 'se', 'nw', 'ne', 'sw', 'se']);
    expect(dom.querySelector('img.cm-p-image')).toBe(before);
    editor.view.destroy();
  });

  it.each([
    ['[Report](files/report.pdf)', '.cm-p-file', 'Report12 КБ'],
    ['[](files/report.pdf)', '.cm-p-file', 'report.pdf12 КБ'],
    ['[Song](a/b.mp3)', '.cm-p-audio__name', 'Song'],
  ])('attachment %s', (text, selector, content) => {
    const { editor, dom } = shown(text);
    expect(dom.querySelector(selector)?.textContent).toBe(content);
    editor.view.destroy();
  });

  it.each(['[site](https://x.ru)', '[x](pic.png?v=2)', '[x](gone.pdf)'])('no attachment widget for %s', (text) => {
    const { editor, dom } = shown(text);
    expect(dom.querySelector('.cm-p-file, .cm-p-audio')).toBeNull();
    editor.view.destroy();
  });

  it('opens a file card on a press', () => {
    const openAttachment = vi.fn();
    const { editor, dom } = shown('[Report](files/report.pdf)', { openAttachment });
    dom.querySelector('.cm-p-file')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));
    expect(openAttachment).toHaveBeenCalledWith('files/report.pdf');
    editor.view.destroy();
  });

  it('renders formulas, display ones as blocks, a broken one in the error style', () => {
    const { editor, dom } = shown('Sum $a^2$ and $$x^2$$ mid, bad $\\frac{1$');
    const maths = [...dom.querySelectorAll('.cm-p-math')];
    expect(maths.map((m) => m.className)).toEqual(['cm-p-math', 'cm-p-math cm-p-math-block', 'cm-p-math']);
    expect(maths[0]!.querySelector('.katex')).not.toBeNull();
    expect(maths[2]!.querySelector('.katex-error')).not.toBeNull();
    editor.view.destroy();
  });

  it('keeps the DOM of images, formulas and tables while typing next to them', () => {
    const { editor, dom } = shown('![a](a.png) text\n\n$x^2$ text\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nnext');
    const nodes = () => [dom.querySelector('img.cm-p-image'), dom.querySelector('.cm-p-math'), dom.querySelector('.cm-p-tableview')];
    const before = nodes();
    expect(before.every(Boolean)).toBe(true);
    // The clock stands still while typing, so no parse after an edit runs out of time on a busy machine
    // (a widget would then be left out until the parse caught up).
    const clock = vi.spyOn(Date, 'now').mockReturnValue(Date.now());
    for (const line of [1, 3]) {
      const at = editor.view.state.doc.line(line).to;
      editor.view.dispatch({ changes: { from: at, insert: 'zz' }, selection: { anchor: at + 2 } });
    }
    const next = editor.view.state.doc.lineAt(editor.view.state.doc.length - 6);
    editor.view.dispatch({ changes: { from: next.from, insert: 'q' }, selection: { anchor: next.from + 1 } });
    clock.mockRestore();
    expect(nodes()).toEqual(before);
    nodes().forEach((node, i) => expect(node, String(i)).toBe(before[i]));
    editor.view.destroy();
  });

  it('draws a collapsible section with its arrow, hiding the body when collapsed', () => {
    const toggles: number[] = [];
    const { editor, dom } = shown('<details>\n<summary>More</summary>\n\nhidden body\n\n</details>', { toggleCollapsed: (at) => toggles.push(at) });
    const arrow = dom.querySelector('.cm-p-summary-arrow')!;
    expect(arrow.classList.contains('cm-p-summary-arrow-open')).toBe(true);
    arrow.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));
    expect(toggles).toEqual([0]);
    editor.view.destroy();
  });
});

describe('front matter', () => {
  it('is one quiet block whose lines are not read as Markdown, fences hidden in simple mode', () => {
    const editor = editorOn('---\ncover: "[[out.jpg]]"\ntags:\n  - a\n---\n# Title\n\nbody⸱', { mode: 'simple', runtime: runtime() });
    const lines = [...editor.view.contentDOM.querySelectorAll('.cm-line')];
    expect(lines.slice(0, 5).every((l) => l.classList.contains('cm-p-frontmatter'))).toBe(true);
    expect(lines[0]!.classList.contains('cm-p-collapsed')).toBe(true);
    expect(lines[4]!.classList.contains('cm-p-collapsed')).toBe(true);
    expect(editor.view.contentDOM.querySelector('.cm-p-wiki, .cm-p-h2, .cm-p-hr')).toBeNull();
    expect(lines[5]!.classList.contains('cm-p-h1')).toBe(true);
    editor.view.destroy();
  });
});

describe('widget helpers', () => {
  it('reads widths from alts, times and rates', () => {
    expect(imageAlt('Photo |320')).toEqual({ text: 'Photo', width: 320 });
    expect(imageAlt('Photo | 320')).toEqual({ text: 'Photo | 320', width: null });
    expect(imageAlt('a|12345')).toEqual({ text: 'a|12345', width: null });
    expect([0, 1, 1.25, 1.5, 2, 0.75, 3].map(nextRate)).toEqual([1, 1.25, 1.5, 2, 0.75, 1, 1]);
    expect([1, 1.25, 0.75].map(rateText)).toEqual(['1×', '1,25×', '0,75×']);
    expect([-3, 5.9, 65, 3600].map(clockText)).toEqual(['0:00', '0:05', '1:05', '60:00']);
  });
});
