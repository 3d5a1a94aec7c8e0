import { afterEach } from 'vitest';
import { emitToPage, setBridgeTransport } from '../../src/host/bridge';
import { GlobalHotkeyManager, defaultHotkeyFor } from '../../src/host/hotkeys';
import { startFakeHost } from '../fake-host/use-fake-host';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const hotkeyCalls = (host: ReturnType<typeof startFakeHost>) =>
  host.calls.filter((c) => c.command.startsWith('hotkey_')).map((c) => `${c.command} ${String(c.args.accelerator)}`);

let stops: (() => void)[] = [];
afterEach(() => {
  for (const stop of stops) stop();
  stops = [];
  setBridgeTransport(null);
});

/** A manager whose event subscription ends after the test. */
async function manager(): Promise<GlobalHotkeyManager> {
  const m = new GlobalHotkeyManager();
  stops.push(await m.ensureListening());
  return m;
}

describe('GlobalHotkeyManager', () => {
  it('calls the handler of the pressed accelerator and subscribes once', async () => {
    const host = startFakeHost();
    const m = await manager();
    const pressed: string[] = [];
    await m.register('Ctrl+Alt+N', (a) => pressed.push(a));
    await m.register('Ctrl+Shift+K', (a) => pressed.push(`k:${a}`));
    await settle();
    emitToPage('pernoka://global-hotkey', 'Ctrl+Shift+K');
    emitToPage('pernoka://global-hotkey', 'Ctrl+Alt+Q');
    expect(pressed).toEqual(['k:Ctrl+Shift+K']);
    expect(host.hotkeys).toEqual(new Set(['Ctrl+Alt+N', 'Ctrl+Shift+K']));
    expect(host.commandNames().filter((c) => c === 'plugin:event|listen')).toHaveLength(1);
  });

  it('a refused registration removes the handler and rejects with the host’s text', async () => {
    const host = startFakeHost();
    host.refusedHotkeys.set('Ctrl+Alt+N', 'сочетание занято другой программой');
    const m = await manager();
    const pressed: string[] = [];
    await expect(m.register('Ctrl+Alt+N', (a) => pressed.push(a))).rejects.toThrow(
      'не удалось занять сочетание Ctrl+Alt+N: сочетание занято другой программой',
    );
    emitToPage('pernoka://global-hotkey', 'Ctrl+Alt+N');
    expect(pressed).toEqual([]);
    expect(await m.bootDefault('Ctrl+Alt+N')).toBeNull();
  });

  it('bootDefault keeps a handler the shell registered for the same accelerator', async () => {
    const host = startFakeHost();
    const m = await manager();
    const pressed: string[] = [];
    await m.register('Ctrl+Alt+N', (a) => pressed.push(a));
    expect(await m.bootDefault('Ctrl+Alt+N')).toBe('Ctrl+Alt+N');
    emitToPage('pernoka://global-hotkey', 'Ctrl+Alt+N');
    expect(pressed).toEqual(['Ctrl+Alt+N']);
    expect(hotkeyCalls(host)).toEqual(['hotkey_register Ctrl+Alt+N']);
  });

  it('registering another accelerator after bootDefault frees the default first', async () => {
    const host = startFakeHost();
    const m = await manager();
    expect(await m.bootDefault('Ctrl+Alt+N')).toBe('Ctrl+Alt+N');
    await m.register('Ctrl+Alt+M', () => undefined);
    await m.register('Ctrl+Alt+J', () => undefined);
    expect(hotkeyCalls(host)).toEqual([
      'hotkey_register Ctrl+Alt+N',
      'hotkey_unregister Ctrl+Alt+N',
      'hotkey_register Ctrl+Alt+M',
      'hotkey_register Ctrl+Alt+J',
    ]);
    expect(host.hotkeys).toEqual(new Set(['Ctrl+Alt+M', 'Ctrl+Alt+J']));
  });

  it('once the shell takes the default accelerator, a later registration leaves it in place', async () => {
    const host = startFakeHost();
    const m = await manager();
    const pressed: string[] = [];
    await m.bootDefault('Ctrl+Alt+N');
    await m.register('Ctrl+Alt+N', (a) => pressed.push(a));
    await m.register('Ctrl+Alt+M', () => undefined);
    emitToPage('pernoka://global-hotkey', 'Ctrl+Alt+N');
    expect(pressed).toEqual(['Ctrl+Alt+N']);
    expect(host.hotkeys.has('Ctrl+Alt+N')).toBe(true);
  });

  it('unregister frees the accelerator and drops its handler', async () => {
    const host = startFakeHost();
    const m = await manager();
    const pressed: string[] = [];
    await m.register('Ctrl+Alt+N', (a) => pressed.push(a));
    await m.unregister('Ctrl+Alt+N');
    emitToPage('pernoka://global-hotkey', 'Ctrl+Alt+N');
    expect(pressed).toEqual([]);
    expect(host.hotkeys.size).toBe(0);
  });

  it('defaultHotkeyFor', () => {
    expect(['macos', 'linux', 'windows'].map((os) => defaultHotkeyFor(os as 'macos'))).toEqual(['Cmd+Alt+N', 'Ctrl+Alt+N', 'Ctrl+Alt+N']);
  });
});
