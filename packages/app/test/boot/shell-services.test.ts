import { afterEach, describe, expect, it, vi } from 'vitest';
import { NO_ROOT_TEXT, SHELL_SERVICES_DELAY_MS, bootDesktop, startShellServices } from '../../src/boot/boot';
import { buildDesktopHost } from '../../src/boot/desktop-host';
import { setBridgeTransport } from '../../src/host/bridge';
import { pageIntents, type Intent } from '../../src/intents';
import { HostFailure } from '../fake-host/wire';
import { startFakeHost } from '../fake-host/use-fake-host';

afterEach(() => {
  setBridgeTransport(null);
  vi.useRealTimers();
  document.body.innerHTML = '';
});

describe('shell services', () => {
  it('run the tray, the default hotkey, the quick-note event and then the update policy', async () => {
    const fake = startFakeHost();
    fake.override('tray_init', () => {
      throw new HostFailure('нет области уведомлений');
    });
    const record = await buildDesktopHost();
    vi.useFakeTimers();
    await startShellServices(record);
    const names = fake.commandNames();
    const order = ['tray_init', 'hotkey_register'].map((name) => names.indexOf(name));
    expect(order.every((at) => at >= 0)).toBe(true);
    expect(order[0]).toBeLessThan(order[1]);
    expect(fake.hotkeys).toEqual(new Set(['Ctrl+Alt+N']));
    expect(fake.listening.has('pernoka://quick-note')).toBe(true);
    // The tray's quick-note item asks the shell for the quick note, not only for the window.
    const opened: Intent[] = [];
    const stop = pageIntents.onIntent((intent) => opened.push(intent));
    fake.emit('pernoka://quick-note');
    await vi.advanceTimersByTimeAsync(0);
    stop();
    expect(opened).toEqual([{ kind: 'new-note' }]);
    expect(names).not.toContain('plugin:updater|check');
    await vi.advanceTimersByTimeAsync(8_000);
    expect(fake.commandNames()).toContain('plugin:updater|check');
  });
});

describe('page boot', () => {
  it('fails without the root container and reports nothing to the host', async () => {
    const fake = startFakeHost();
    await expect(bootDesktop()).rejects.toThrow(NO_ROOT_TEXT);
    expect(fake.commandNames()).toEqual([]);
  });

  it('renders, reports ready and starts the tray no sooner than 200 ms after rendering', async () => {
    const fake = startFakeHost();
    document.body.innerHTML = '<div id="root"></div>';
    // The render call comes after this moment, so the tray may not start before it plus the delay.
    const beforeRender = performance.now();
    await bootDesktop();
    await vi.waitFor(() => expect(fake.shellReadyCount).toBe(1));
    await vi.waitFor(() => expect(fake.tray?.quit).toBe('Выйти'), { timeout: 2000 });
    const trayAt = fake.calls.find((call) => call.command === 'tray_init')!.at;
    expect(trayAt - beforeRender).toBeGreaterThanOrEqual(SHELL_SERVICES_DELAY_MS);
    await vi.waitFor(() => expect(document.getElementById('root')?.textContent).toContain('ПЕРНОКА'));
  });
});
