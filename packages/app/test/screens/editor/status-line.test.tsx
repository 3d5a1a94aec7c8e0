import type { EditorView } from '@codemirror/view';
import { act, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import '../../../../editor/test/jsdom-layout';
import { activeEditor } from '../../../src/app/active-editor';
import { NoteEditorScreen } from '../../../src/screens/editor';
import { bootedWithVault, settle } from '../../controller/fake-app-host';
import { mountWithApp } from '../../shell/render';

const MINUTE = 60_000;

describe('note editor screen: the status line tells the latest change', () => {
  afterEach(() => vi.useRealTimers());

  it('moves to "только что" after a save and on with the clock while the note stays open', async () => {
    const harness = await bootedWithVault({ 'Plan.md': '# Plan\n\nbody' });
    // The page's clock stands seven minutes after the note's last change; timeouts stay real for the waits.
    vi.useFakeTimers({ toFake: ['Date', 'setInterval', 'clearInterval'] });
    vi.setSystemTime(harness.clock.advance(7 * MINUTE));
    const view = await mountWithApp(<NoteEditorScreen path="Plan.md" />, harness.controller);
    await waitFor(() => expect(view.container.querySelector('.cm-content')).not.toBeNull());
    const status = () => view.container.querySelector('.pa-editor__status')!.textContent;
    expect(status()).toMatch(/^7 минут назад ·/);

    const editor = activeEditor()!.view as EditorView;
    act(() => editor.dispatch({ changes: { from: editor.state.doc.length, insert: '!' }, userEvent: 'input.type' }));
    act(() => activeEditor()!.save());
    await act(() => settle(harness.controller));
    expect(status()).toMatch(/^только что ·/);

    // Nothing else is drawn while the writer pauses: the line follows the clock by itself.
    act(() => void vi.advanceTimersByTime(2 * MINUTE));
    expect(status()).toMatch(/^2 минуты назад ·/);
  });
});
