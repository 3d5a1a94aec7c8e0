import { forceParsing } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, describe, expect, it, vi } from 'vitest';
import '../jsdom-layout';
import { isComposing, livePreviewPlugin, noteEditorExtensions, rawListMarks, selectedImageField, selectImage, setEditorMode, setRawMode, toggleRawView } from '../../src';

function mount(doc: string, cursor = doc.length) {
  const view = new EditorView({ state: EditorState.create({ doc, selection: { anchor: cursor }, extensions: noteEditorExtensions() }), parent: document.body });
  forceParsing(view, doc.length, 5000);
  return view;
}

/** The sizes of the preview's sets: decorations and atomic ranges. */
function sets(view: EditorView) {
  const plugin = view.plugin(livePreviewPlugin)!;
  return { decorations: plugin.decorations.size, atomic: plugin.atomic.size, set: plugin.decorations };
}

describe('live preview in a view', () => {
  let view: EditorView | undefined;
  afterEach(() => {
    view?.destroy();
    vi.useRealTimers();
  });

  it('redraws at once when the mode changes, and raw mode yields nothing but coloured list marks', () => {
    view = mount('**b**\n\n- item', 3);
    expect(sets(view).atomic).toBe(0); // pro, cursor inside: marks dimmed
    view.dispatch({ effects: setEditorMode.of('simple') });
    expect(sets(view).atomic).toBe(2);
    expect(view.plugin(rawListMarks)!.decorations.size).toBe(0);
    expect(toggleRawView(view)).toBe(true);
    expect(sets(view).decorations).toBe(0);
    expect(view.contentDOM.classList.contains('cm-p-raw')).toBe(true);
    expect(view.plugin(rawListMarks)!.decorations.size).toBe(1);
    view.dispatch({ effects: setRawMode.of(false) });
    expect(sets(view).atomic).toBe(2);
    expect(view.contentDOM.classList.contains('cm-p-raw')).toBe(false);
  });

  it('during a composition only maps the decorations, and rebuilds once it has ended', () => {
    vi.useFakeTimers();
    view = mount('**b** x', 7);
    view.dispatch({ effects: setEditorMode.of('simple') });
    view.contentDOM.dispatchEvent(new CompositionEvent('compositionstart'));
    expect(isComposing(view)).toBe(true);
    const before = sets(view).set;
    view.dispatch({ changes: { from: 0, insert: 'ж **y** ' } });
    const during = sets(view).set;
    // Mapped, not rebuilt: the new bold text gets no decorations under the input method.
    expect(during.size).toBe(before.size);
    const starts: number[] = [];
    during.between(0, view.state.doc.length, (from) => {
      starts.push(from);
    });
    expect(Math.min(...starts)).toBe(8);
    view.contentDOM.dispatchEvent(new CompositionEvent('compositionend'));
    expect(isComposing(view)).toBe(true);
    vi.runAllTimers();
    expect(isComposing(view)).toBe(false);
    expect(sets(view).atomic).toBe(4);
  });

  it('ends a composition on blur, and a view that never composed asks the view itself', () => {
    vi.useFakeTimers();
    view = mount('x');
    expect(isComposing(view)).toBe(false);
    view.contentDOM.dispatchEvent(new CompositionEvent('compositionstart'));
    view.contentDOM.dispatchEvent(new FocusEvent('blur'));
    vi.runAllTimers();
    expect(isComposing(view)).toBe(false);
  });

  it('keeps the selected image until the selection is set by something else', () => {
    view = mount('![a](a.png) text');
    view.dispatch({ effects: selectImage.of('a.png') });
    expect(view.state.field(selectedImageField)).toBe('a.png');
    view.dispatch({ changes: { from: view.state.doc.length, insert: '!' } });
    expect(view.state.field(selectedImageField)).toBe('a.png');
    view.dispatch({ selection: { anchor: 0 } });
    expect(view.state.field(selectedImageField)).toBeNull();
  });

  it('lets the cursor step over a hidden mark as a whole', () => {
    view = mount('**b** x', 7);
    view.dispatch({ effects: setEditorMode.of('simple') });
    const ranges = view.state.facet(EditorView.atomicRanges).map((f) => f(view!));
    const spans: string[] = [];
    for (const set of ranges) set.between(0, 7, (from, to) => void spans.push(`${from}-${to}`));
    expect(spans).toEqual(['0-2', '3-5']);
  });
});
