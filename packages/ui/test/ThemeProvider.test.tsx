import { act, render, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { ThemeProvider, defaultAppearance, useTheme, type ThemeContextValue } from '../src';
import { installMatchMedia, memoryStorage, removeMatchMedia } from './helpers';

const key = 'pernoka.appearance';
const dark = '(prefers-color-scheme: dark)';
const reduced = '(prefers-reduced-motion: reduce)';

function setup(options: { stored?: unknown; dark?: boolean; reduced?: boolean; root?: HTMLElement | null } = {}) {
  const media = installMatchMedia({ [dark]: options.dark ?? false, [reduced]: options.reduced ?? false });
  const storage = memoryStorage(options.stored === undefined ? {} : { [key]: JSON.stringify(options.stored) });
  const root = options.root === undefined ? document.createElement('div') : options.root;
  const wrapper = ({ children }: { children: ReactNode }) => (
    <ThemeProvider storage={storage} rootElement={root}>
      {children}
    </ThemeProvider>
  );
  const hook = renderHook(() => useTheme(), { wrapper });
  return { media, storage, root, hook, theme: () => hook.result.current as ThemeContextValue };
}

afterEach(() => {
  removeMatchMedia();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it('loads a legacy record, applies it and writes it back in the current form', () => {
  const { root, storage, theme } = setup({ stored: { theme: 'tovelo', accent: 'heather' } });
  expect(theme().preference).toBe('paper');
  expect(theme().accent).toBe('blueberry');
  expect(root!.dataset.theme).toBe('paper');
  expect(root!.dataset.accent).toBe('blueberry');
  expect(JSON.parse(storage.read(key)!)).toMatchObject({ theme: 'paper', accent: 'blueberry', panes: { library: 224 } });
});

it('follows the system colour scheme live, with a 200 ms crossfade', () => {
  vi.useFakeTimers();
  const { media, root, theme } = setup({ dark: true });
  expect(root!.dataset.theme).toBe('graphite');
  expect(root!.hasAttribute('data-theme-crossfade')).toBe(false);

  act(() => media[dark].set(false));
  expect(theme().theme).toBe('paper');
  expect(root!.dataset.theme).toBe('paper');
  expect(root!.getAttribute('data-theme-crossfade')).toBe('');
  act(() => vi.advanceTimersByTime(199));
  expect(root!.hasAttribute('data-theme-crossfade')).toBe(true);
  act(() => vi.advanceTimersByTime(1));
  expect(root!.hasAttribute('data-theme-crossfade')).toBe(false);
});

it('restarts the crossfade on a change within 200 ms, and skips it under reduced motion', () => {
  vi.useFakeTimers();
  const { media, root, theme } = setup();
  act(() => theme().setAccent('slate'));
  act(() => vi.advanceTimersByTime(150));
  act(() => theme().setPanes({ list: 300 }));
  act(() => vi.advanceTimersByTime(150));
  expect(root!.hasAttribute('data-theme-crossfade')).toBe(true);
  act(() => vi.advanceTimersByTime(50));
  expect(root!.hasAttribute('data-theme-crossfade')).toBe(false);

  act(() => media[reduced].set(true));
  expect(theme().prefersReducedMotion).toBe(true);
  act(() => theme().setTheme('ink'));
  expect(root!.dataset.theme).toBe('ink');
  expect(root!.hasAttribute('data-theme-crossfade')).toBe(false);
});

it('setters merge, clamp and keep their identity', () => {
  const { theme, storage, root } = setup();
  const { setEditor, setPanes } = theme();
  act(() => setEditor({ fontSize: 14, lineHeight: 1.45, columnWidth: 'full', compact: true }));
  expect(theme().editor).toMatchObject({ fontSize: 14, typeface: 'sans', compact: true });
  expect(root!.style.getPropertyValue('--editor-font-scale')).toBe('0.875');
  expect(root!.style.getPropertyValue('--editor-line-scale')).toBe('0.87879');
  expect(root!.style.getPropertyValue('--editor-measure')).toBe('none');
  expect(root!.dataset.density).toBe('compact');

  act(() => setPanes({ list: 199.6 }));
  expect(theme().panes).toEqual({ library: 224, list: 200 });
  const before = theme();
  const writes = storage.writes;
  act(() => setPanes({ library: undefined }));
  expect(theme()).toBe(before);
  expect(storage.writes).toBe(writes);

  expect(theme().setEditor).toBe(setEditor);
  expect(theme().setPanes).toBe(setPanes);
  act(() => theme().reset());
  expect(JSON.parse(storage.read(key)!)).toEqual(defaultAppearance);
});

it('with rootElement null writes nothing to the document and still saves', () => {
  const { theme, storage } = setup({ root: null });
  act(() => theme().setTheme('ink'));
  expect(document.documentElement.hasAttribute('data-theme')).toBe(false);
  expect(JSON.parse(storage.read(key)!).theme).toBe('ink');
});

it('takes the initial record as it is, and does not save when persist is off', () => {
  const storage = memoryStorage({ [key]: JSON.stringify({ theme: 'graphite' }) });
  const root = document.createElement('div');
  render(
    <ThemeProvider storage={storage} rootElement={root} persist={false} initial={{ ...defaultAppearance, theme: 'ink' }} />,
  );
  expect(root.dataset.theme).toBe('ink');
  expect(storage.writes).toBe(0);
});

it('removes its media listeners on unmount', () => {
  const { media, hook } = setup();
  expect(media[dark].listeners()).toBe(1);
  hook.unmount();
  expect(media[dark].listeners()).toBe(0);
  expect(media[reduced].listeners()).toBe(0);
});

it('useTheme outside a provider names the missing provider', () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  expect(() => renderHook(() => useTheme())).toThrow('useTheme() требует <ThemeProvider>');
});
