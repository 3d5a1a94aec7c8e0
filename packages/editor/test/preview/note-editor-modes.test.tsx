import { render } from '@testing-library/react';
import { createRef } from 'react';
import { describe, expect, it } from 'vitest';
import '../jsdom-layout';
import { editorModeOf, isRawMode, NoteEditor, previewRefreshEffect, type NoteEditorHandle, type NoteEditorProps } from '../../src';

describe('note editor: mode, raw mode and attachments', () => {
  it('follows its mode and raw-mode properties, and an absent mode means pro', () => {
    const ref = createRef<NoteEditorHandle>();
    const props: NoteEditorProps = { ref, value: '**b**', mode: 'simple', rawMode: true };
    const { rerender, unmount } = render(<NoteEditor {...props} />);
    const view = ref.current!.view!;
    expect(editorModeOf(view.state)).toBe('simple');
    expect(isRawMode(view.state)).toBe(true);
    rerender(<NoteEditor ref={ref} value="**b**" />);
    expect(editorModeOf(view.state)).toBe('pro');
    expect(isRawMode(view.state)).toBe(false);
    unmount();
  });

  it('asks the preview to redraw whenever the attachments version changes', () => {
    const ref = createRef<NoteEditorHandle>();
    const { rerender, unmount } = render(<NoteEditor ref={ref} attachmentsVersion={0} />);
    const view = ref.current!.view!;
    let refreshes = 0;
    const dispatch = view.dispatch.bind(view);
    view.dispatch = ((...args: Parameters<typeof view.dispatch>) => {
      const spec = args[0] as { effects?: { is(t: unknown): boolean } | readonly { is(t: unknown): boolean }[] };
      const effects = spec && 'effects' in spec ? [spec.effects].flat() : [];
      if (effects.some((e) => e?.is(previewRefreshEffect))) refreshes++;
      dispatch(...args);
    }) as typeof view.dispatch;
    rerender(<NoteEditor ref={ref} attachmentsVersion={1} />);
    rerender(<NoteEditor ref={ref} attachmentsVersion={1} />);
    expect(refreshes).toBe(1);
    unmount();
  });
});
