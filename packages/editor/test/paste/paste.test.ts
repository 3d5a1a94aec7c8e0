import { afterEach, describe, expect, it, vi } from 'vitest';
import { defaultEditorRuntime, handlePaste, isInertLinkTarget, pastePlain } from '../../src';
import { EditorState } from '@codemirror/state';
import { editorOn, type Editor } from '../commands/fixture';

/** A clipboard of the given kinds: text/plain, text/html and files. */
function clipboard(data: { plain?: string; html?: string; files?: File[] }): DataTransfer {
  const files = data.files ?? [];
  return {
    getData: (type: string) => (type === 'text/plain' ? (data.plain ?? '') : type === 'text/html' ? (data.html ?? '') : ''),
    files,
    items: files.map((file) => ({ kind: 'file', type: file.type, getAsFile: () => file })),
  } as unknown as DataTransfer;
}

let editors: Editor[] = [];
function on(marked: string, pasteImage?: (file: File) => Promise<string | null>): Editor {
  const runtime = { ...defaultEditorRuntime, ...(pasteImage ? { pasteImage } : {}) };
  const editor = editorOn(marked, { runtime, extra: EditorState.allowMultipleSelections.of(true) });
  editors.push(editor);
  return editor;
}
afterEach(() => {
  for (const editor of editors) editor.view.destroy();
  editors = [];
  vi.useRealTimers();
});

describe('paste', () => {
  it.each([
    ['a selected word becomes a link', 'see ⟨site⟩ now', { plain: ' https://x.org/a ' }, true, 'see [site](https://x.org/a)⸱ now'],
    ['an address with a blank is text', 'see ⟨site⟩', { plain: 'https://x.org a' }, false, 'see ⟨site⟩'],
    ['an address without a selection is text', 'see ⸱', { plain: 'https://x.org' }, false, 'see ⸱'],
    ['HTML becomes Markdown', '⸱', { plain: 'T\nbold', html: '<h1>T</h1><p><b>bold</b></p>' }, true, '# T\n\n**bold**⸱'],
    ['HTML that equals the plain text is left', '⸱', { plain: 'just text', html: '<span>just text</span>' }, false, '⸱'],
    ['HTML of nothing falls through to the text', '⸱', { plain: 'x', html: '<script>1</script>' }, false, '⸱'],
    ['a list under a paragraph gets a break', 'para\n⸱', { plain: '- a' }, true, 'para\n\n- a⸱'],
    ['a closing fence mid-line gets a break', 'ab⸱cd', { plain: '```\nx\n```' }, true, 'ab```\nx\n```\n⸱cd'],
    ['plain text is left to the default', 'a⸱', { plain: 'word' }, false, 'a⸱'],
    ['list HTML equal to the text takes the block rules', 'p\n⸱', { plain: '- a', html: '<ul><li>a</li></ul>' }, true, 'p\n\n- a⸱'],
  ])('%s', (_name, marked, data, handled, want) => {
    const editor = on(marked);
    expect(handlePaste(editor.view, clipboard(data))).toBe(handled);
    expect(editor.text()).toBe(want);
  });

  it('inserts plain text at every cursor with the line-break rules of each', () => {
    const editor = on('p\n⸱\n\n⸱');
    expect(handlePaste(editor.view, clipboard({ plain: '- a' }))).toBe(true);
    expect(editor.text()).toBe('p\n\n- a⸱\n\n- a⸱');
  });

  it('pastes only the plain text once paste.plain armed it, and only for 600 ms', () => {
    vi.useFakeTimers();
    const editor = on('see ⟨site⟩');
    const data = clipboard({ plain: 'https://x.org', html: '<b>https://x.org</b> and more' });
    expect(pastePlain(editor.view)).toBe(false);
    expect(handlePaste(editor.view, data)).toBe(true);
    expect(editor.text()).toBe('see https://x.org⸱');
    // Consumed by that paste: the next one is an ordinary one again.
    const next = on('⸱');
    expect(handlePaste(next.view, clipboard({ plain: 'b', html: '<b>b</b>' }))).toBe(true);
    expect(next.text()).toBe('**b**⸱');
    pastePlain(next.view);
    vi.advanceTimersByTime(700);
    const late = on('⸱');
    expect(handlePaste(late.view, clipboard({ plain: 'b', html: '<b>b</b>' }))).toBe(true);
    expect(late.text()).toBe('**b**⸱');
  });

  it('stores a pasted image and links it where the selection is by then, even when armed', async () => {
    let store!: (target: string | null) => void;
    const pasteImage = vi.fn(() => new Promise<string | null>((resolve) => (store = resolve)));
    const editor = on('a⸱', pasteImage);
    const image = new File([new Uint8Array([1])], 'shot.png', { type: 'image/png' });
    pastePlain(editor.view);
    expect(handlePaste(editor.view, clipboard({ plain: 'x', files: [image] }))).toBe(true);
    expect(pasteImage).toHaveBeenCalledWith(image);
    editor.view.dispatch({ changes: { from: 1, insert: ' typed' }, selection: { anchor: 7 } });
    store('<Other files/shot (1).png>');
    await Promise.resolve();
    await Promise.resolve();
    expect(editor.text()).toBe('a typed![](<Other files/shot (1).png>)⸱');
  });

  it('inserts nothing when storing the image failed', async () => {
    const editor = on('a⸱', () => Promise.resolve(null));
    const image = new File([new Uint8Array([1])], 'shot.png', { type: 'image/png' });
    expect(handlePaste(editor.view, clipboard({ files: [image] }))).toBe(true);
    await Promise.resolve();
    await Promise.resolve();
    expect(editor.text()).toBe('a⸱');
  });

  it.each([
    ['javascript:alert(1)', true],
    [' JavaScript:alert(1)', true],
    ['java\tscript:alert(1)', true],
    ['data:text/html,x', true],
    ['vbscript:x', true],
    ['https://x.org/javascript:', false],
    ['notes/javascript.md', false],
  ])('%s is never followed: %s', (target, inert) => {
    expect(isInertLinkTarget(target)).toBe(inert);
  });
});
