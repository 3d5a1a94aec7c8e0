import type { EditorView } from '@codemirror/view';
import { screen, waitFor } from '@testing-library/react';
import { expect, vi } from 'vitest';
import '../../../../editor/test/jsdom-layout';
import { activeEditor } from '../../../src/app/active-editor';
import { NoteEditorScreen } from '../../../src/screens/editor';
import { bootedWithVault } from '../../controller/fake-app-host';
import { mountWithApp } from '../../shell/render';

/**
 * The note screen of `path` mounted over a vault of `files`, with its editor view, its title field, the
 * controller's saves spied on, and a file's text on the storage (`path`'s when no name is given).
 */
export async function openScreen(files: Record<string, string>, path: string) {
  const harness = await bootedWithVault(files);
  const save = vi.spyOn(harness.controller, 'save');
  const view = await mountWithApp(<NoteEditorScreen path={path} />, harness.controller);
  await waitFor(() => expect(view.container.querySelector('.cm-content')).not.toBeNull());
  const editor = () => activeEditor()!.view as EditorView;
  const title = () => screen.getByRole('textbox', { name: 'Название заметки' }) as HTMLInputElement;
  const file = (name = path) => harness.storage.snapshot()[name];
  return { ...harness, ...view, save, editor, title, file };
}
