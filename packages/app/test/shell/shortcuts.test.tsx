import { act, cleanup, fireEvent } from '@testing-library/react';
import type { AppController } from '../../src/controller';
import { AppShell } from '../../src/shell';
import { bootedWithVault } from '../controller/fake-app-host';
import { mountWithApp, resizeWindow } from './render';

afterEach(() => {
  cleanup();
  delete window.__pernokaDebug;
});

async function shell(folder: string | null = null) {
  resizeWindow(1400);
  const { controller } = await bootedWithVault({ 'Работа/План.md': '# План\n\nтекст', 'Идеи.md': '# Идеи' });
  if (folder !== null) controller.patch({ folder });
  await mountWithApp(<AppShell />, controller);
  return controller;
}

type Spied = keyof Pick<
  AppController,
  'createNote' | 'navigate' | 'togglePalette' | 'toggleLibrary' | 'openSettings' | 'toggleFocusMode' | 'toggleRawMode' | 'setPinned'
>;

function spyAll(controller: AppController) {
  const names: Spied[] = ['createNote', 'navigate', 'togglePalette', 'toggleLibrary', 'openSettings', 'toggleFocusMode', 'toggleRawMode', 'setPinned'];
  const calls: [Spied, unknown[]][] = [];
  for (const name of names) {
    vi.spyOn(controller, name).mockImplementation(((...args: unknown[]) => {
      calls.push([name, args]);
      return name === 'createNote' ? Promise.resolve(null) : name === 'setPinned' ? Promise.resolve() : undefined;
    }) as never);
  }
  return calls;
}

describe('window shortcuts', () => {
  it.each<[string, KeyboardEventInit, [Spied, unknown[]] | null]>([
    ['Ctrl+Shift+N', { key: 'N', ctrlKey: true, shiftKey: true }, ['createNote', ['Работа']]],
    ['Ctrl+N', { key: 'n', ctrlKey: true }, ['createNote', []]],
    ['Meta+N', { key: 'n', metaKey: true }, ['createNote', []]],
    ['Ctrl+Alt+N', { key: 'n', ctrlKey: true, altKey: true }, ['createNote', []]],
    ['Ctrl+K', { key: 'k', ctrlKey: true }, ['navigate', [{ name: 'search' }]]],
    ['Ctrl+P', { key: 'p', ctrlKey: true }, ['togglePalette', []]],
    ['Ctrl+Shift+S', { key: 'S', ctrlKey: true, shiftKey: true }, ['navigate', [{ name: 'search' }]]],
    ['Ctrl+\\', { key: '\\', ctrlKey: true }, ['toggleLibrary', []]],
    ['Ctrl+,', { key: ',', ctrlKey: true }, ['openSettings', []]],
    ['Ctrl+Shift+F', { key: 'F', ctrlKey: true, shiftKey: true }, ['toggleFocusMode', []]],
    ['Ctrl+Shift+E', { key: 'E', ctrlKey: true, shiftKey: true }, ['navigate', [{ name: 'settings', section: 'transfer' }]]],
    ['Ctrl+E', { key: 'e', ctrlKey: true }, ['toggleRawMode', []]],
    ['Ctrl+S', { key: 's', ctrlKey: true }, null],
    ['Ctrl+F', { key: 'f', ctrlKey: true }, null],
    ['N alone', { key: 'n' }, null],
    ['Shift+K', { key: 'K', shiftKey: true }, null],
  ])('%s', async (_, init, expected) => {
    const controller = await shell('Работа');
    const calls = spyAll(controller);
    const event = new KeyboardEvent('keydown', { ...init, bubbles: true, cancelable: true });
    act(() => void window.dispatchEvent(event));
    expect(calls).toEqual(expected ? [expected] : []);
    expect(event.defaultPrevented).toBe(expected !== null);
  });

  it('runs from inside a text field too, and leaves a press whose default was prevented alone', async () => {
    const controller = await shell();
    const calls = spyAll(controller);
    const field = document.body.appendChild(document.createElement('input'));
    fireEvent.keyDown(field, { key: 'n', ctrlKey: true });
    field.addEventListener('keydown', (event) => event.preventDefault());
    fireEvent.keyDown(field, { key: 'k', ctrlKey: true });
    expect(calls).toEqual([['createNote', []]]);
    field.remove();
  });

  it('Ctrl+Shift+N without a folder filter creates a note at the default place', async () => {
    const controller = await shell();
    const calls = spyAll(controller);
    fireEvent.keyDown(window, { key: 'N', ctrlKey: true, shiftKey: true });
    expect(calls).toEqual([['createNote', []]]);
  });

  it('Escape closes the palette first, then leaves focus mode, then closes the library, without preventing the key', async () => {
    const controller = await shell();
    act(() => controller.patch({ paletteOpen: true, focusMode: true, libraryOpen: true }));
    const states: string[] = [];
    for (let i = 0; i < 4; i++) {
      const event = new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true });
      act(() => void window.dispatchEvent(event));
      expect(event.defaultPrevented).toBe(false);
      const s = controller.getState();
      states.push([s.paletteOpen, s.focusMode, s.libraryOpen].map(Number).join(''));
    }
    expect(states).toEqual(['011', '001', '000', '000']);
  });

  it('Ctrl+Shift+P pins the open note, unpins it the second time, and does nothing on the list', async () => {
    const controller = await shell();
    const pinned = () => controller.getState().notes.find((note) => note.path === 'Идеи.md')?.pinned;
    const press = async () => {
      await act(async () => {
        fireEvent.keyDown(window, { key: 'P', ctrlKey: true, shiftKey: true });
        await controller.settleWrites();
      });
    };
    await press();
    expect(pinned()).toBe(false);
    act(() => controller.openNote('Идеи.md'));
    await press();
    await vi.waitFor(() => expect(pinned()).toBe(true));
    await press();
    await vi.waitFor(() => expect(pinned()).toBe(false));
  });
});
