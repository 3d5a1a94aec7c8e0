import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { editorCommands } from '@pernoka/editor';
import { stringsFor } from '../../../src/i18n';
import { HelpScreen, keysFor, modifierName } from '../../../src/screens/help';
import { AppShell } from '../../../src/shell';
import { FULL_SCREEN_ROUTES } from '../../../src/shell/panes';
import type { Route } from '../../../src/state';
import { bootedWithVault } from '../../controller/fake-app-host';
import { mountWithApp, resizeWindow } from '../../shell/render';

afterEach(() => cleanup());

const ru = stringsFor('ru');

const ARROWS: Record<string, string> = { ArrowUp: '↑', ArrowDown: '↓' };

/** A binding in CodeMirror's notation written as the help screen writes it ("Mod-Shift-x" → "Mod+Shift+X"). */
function asHelpKeys(binding: string): string {
  return binding
    .split('-')
    .map((part) => ARROWS[part] ?? (part.length === 1 ? part.toUpperCase() : part))
    .join('+');
}

/** Every single key combination a help text names: alternatives split, digit ranges spelt out. */
function combinations(text: string): string[] {
  return text.split(/ {2}· {2}| \/ /).flatMap((alternative) => {
    const range = /^(.*?)(\d) … \1(\d)$/.exec(alternative);
    if (!range) return [alternative];
    const [, prefix, from, to] = range;
    return Array.from({ length: Number(to) - Number(from) + 1 }, (_, i) => `${prefix}${Number(from) + i}`);
  });
}

describe('help screen', () => {
  it('names exactly the editor command table in its three editor groups, and the rest of its keys in the fourth', () => {
    const [text, lists, links, window] = ru.help.hotkeyGroups;
    const editorGroups = [text, lists, links].flatMap((group) => group.items.flatMap(([, keys]) => combinations(keys)));
    const windowGroup = window.items.flatMap(([, keys]) => combinations(keys));
    const bindings = editorCommands.map((command) => asHelpKeys(command.key));
    // Every editor binding is on the screen, and the editor groups list nothing the editor does not bind.
    expect(bindings.filter((keys) => !editorGroups.includes(keys) && !windowGroup.includes(keys))).toEqual([]);
    expect(editorGroups.filter((keys) => !bindings.includes(keys))).toEqual([]);
    expect(new Set(editorGroups).size).toBe(editorGroups.length);
  });

  it.each([
    [{ platform: 'Win32', userAgent: 'Mozilla/5.0 (Windows NT 10.0)' }, 'Ctrl'],
    [{ platform: 'Linux x86_64', userAgent: 'Mozilla/5.0 (X11; Linux x86_64)' }, 'Ctrl'],
    [{ platform: 'MacIntel', userAgent: '' }, '⌘'],
    [{ platform: '', userAgent: 'Mozilla/5.0 (iPad; CPU OS 17_0)' }, '⌘'],
    [{}, 'Ctrl'],
  ])('names the modifier for %o as %s', (nav, name) => {
    expect(modifierName(nav)).toBe(name);
    expect(keysFor('Mod+B', name)).toBe(`${name}+B`);
    expect(keysFor('Alt+↑ / Alt+↓', name)).toBe('Alt+↑ / Alt+↓');
    expect(keysFor('Mod+1 … Mod+6', name)).toBe(`${name}+1 … ${name}+6`);
  });

  it.each([
    [1400, true],
    [899, false],
  ])('at %i px shows the shortcut groups: %s; the Markdown part always', async (width, groups) => {
    resizeWindow(width);
    const { controller } = await bootedWithVault({});
    await mountWithApp(<HelpScreen />, controller);
    expect(screen.queryByText('ТЕКСТ') !== null).toBe(groups);
    expect(screen.queryByText('Ctrl+B') !== null).toBe(groups);
    expect(screen.getByText(ru.help.markdownTitle)).toBeTruthy();
    expect(screen.getByText('[[Заметка]]')).toBeTruthy();
  });
});

const ROUTES: Route[] = FULL_SCREEN_ROUTES.filter((name) => name !== 'onboarding').map(
  (name) => (name === 'versions' ? { name, noteId: 'Идеи.md' } : { name }) as Route,
);

describe('every full-screen route has a way back', () => {
  it.each(ROUTES.flatMap((route) => (['button', 'Escape', 'Alt+Left'] as const).map((way) => [route.name, way, route] as const)))(
    '%s: %s returns to the list',
    async (_, way, route) => {
      resizeWindow(1400);
      const { controller } = await bootedWithVault({ 'Идеи.md': '# Идеи' });
      await mountWithApp(<AppShell />, controller);
      act(() => controller.navigate(route));
      expect(controller.getState().route.name).toBe(route.name);
      // The search screen's way back is its Cancel button beside the field.
      const label = route.name === 'search' ? ru.app.cancel : ru.app.back;
      if (way === 'button') fireEvent.click(screen.getAllByRole('button', { name: label })[0]!);
      else if (way === 'Escape') fireEvent.keyDown(document.body, { key: 'Escape' });
      else fireEvent.keyDown(document.body, { key: 'ArrowLeft', altKey: true });
      expect(controller.getState().route.name).toBe('list');
    },
  );
});
