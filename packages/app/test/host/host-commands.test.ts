import { afterEach } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { authTake, initTray, onOpenFile, readOpenedFile, saveFile } from '../../src/host/commands';
import { desktopStringsFor } from '../../src/host/desktop-strings';
import { HelloBridge, probeHello } from '../../src/host/hello';
import { PdfRenderer } from '../../src/host/pdf';
import { startFakeHost } from '../fake-host/use-fake-host';
import { HostFailure } from '../fake-host/wire';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  setBridgeTransport(null);
});

describe('Hello bridge', () => {
  it('is offered only when the host has it; a failing probe reads as unavailable', async () => {
    const host = startFakeHost();
    expect(await probeHello()).toBeNull();
    host.override('hello_available', () => {
      throw new HostFailure('сбой');
    });
    expect(await new HelloBridge().isAvailable()).toBe(false);
    host.override('hello_available', null);
    host.hello.available = true;
    expect(await probeHello()).toBeInstanceOf(HelloBridge);
  });

  it('enrols bytes as byte values and unlocks them back; nothing to unlock is null', async () => {
    const host = startFakeHost();
    host.hello.available = true;
    const hello = new HelloBridge();
    await hello.enroll('vault', Uint8Array.of(0, 7, 255));
    expect(host.calls.at(-1)?.args).toEqual({ keyId: 'vault', secret: [0, 7, 255] });
    expect(await hello.unlock('vault')).toEqual(Uint8Array.of(0, 7, 255));
    await hello.remove('vault');
    expect(await hello.unlock('vault')).toBeNull();
  });
});

describe('PdfRenderer', () => {
  it('sends the HTML alone and answers the raw bytes', async () => {
    const host = startFakeHost();
    const pdf = await new PdfRenderer().render('<p>Привет</p>', { columnWidth: 640, marginMm: 18, theme: 'paper' });
    expect(new TextDecoder().decode(pdf.slice(0, 5))).toBe('%PDF-');
    expect(host.calls[0].args).toEqual({ html: '<p>Привет</p>' });
  });
});

describe('host commands', () => {
  it('initTray sends exactly the five tray texts of the locale', async () => {
    const host = startFakeHost();
    await initTray(desktopStringsFor('en'));
    expect(host.calls[0].args).toEqual({
      labels: { quickNote: 'Quick note', open: 'Open PERNOKA', autostart: 'Launch at sign-in', quit: 'Quit', tooltip: 'PERNOKA' },
    });
  });

  it('saveFile sends the bytes raw with the encoded name; the outcome comes back', async () => {
    const host = startFakeHost();
    host.saveAnswers.push(true, false);
    expect(await saveFile('Заметка #1.md', new TextEncoder().encode('текст'))).toBe(true);
    expect(await saveFile('b.md', Uint8Array.of(1))).toBe(false);
    expect(host.calls[0].headers['x-save-name']).toBe(encodeURIComponent('Заметка #1.md'));
    expect(host.savedFiles[0].name).toBe('Заметка #1.md');
  });

  it('files opened before the page listens are held back, then read as bytes or null', async () => {
    const host = startFakeHost();
    host.openFiles({ '/home/u/a.md': '# A', '/home/u/gone.md': null });
    const seen: string[][] = [];
    const stop = onOpenFile((paths) => seen.push(paths));
    await settle();
    await settle();
    stop();
    expect(seen).toEqual([['/home/u/a.md', '/home/u/gone.md']]);
    expect(new TextDecoder().decode((await readOpenedFile('/home/u/a.md'))!)).toBe('# A');
    expect(await readOpenedFile('/home/u/gone.md')).toBeNull();
  });

  it('authTake answers the waiting links once', async () => {
    const host = startFakeHost();
    host.pendingLinks = ['pernoka://auth/callback?x=1'];
    expect(await authTake()).toEqual(['pernoka://auth/callback?x=1']);
    expect(await authTake()).toEqual([]);
  });
});

describe('desktopStringsFor', () => {
  it('answers the locale’s texts, Russian for anything else', () => {
    expect(desktopStringsFor('en').update.question('0.3.0')).toBe('Version 0.3.0 is available. Update now?');
    expect(desktopStringsFor().update.question('0.3.0')).toBe('Вышла версия 0.3.0. Обновить сейчас?');
    for (const other of ['de', null, undefined, 'RU']) expect(desktopStringsFor(other)).toBe(desktopStringsFor('ru'));
    expect(desktopStringsFor('ru').dialog.pickVault).toBe('Где хранить заметки');
  });
});
