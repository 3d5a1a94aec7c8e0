import { afterEach, describe, expect, it, vi } from 'vitest';
import { desktopStringsFor } from '../../src/host/desktop-strings';
import type { DownloadProgress, FoundUpdate } from '../../src/host/facilities/updater';
import { AppUpdater, startUpdatePolicy, type UpdateInfo, type UpdaterFacility } from '../../src/update';

afterEach(() => vi.useRealTimers());

const ru = desktopStringsFor('ru');
const info = (version: string): UpdateInfo => ({ version, notes: '', pubDate: '', url: '' });

function fakePolicyUpdater(versions: (string | null)[]) {
  const checks: number[] = [];
  const installs: string[] = [];
  let last: string | null = null;
  return {
    checks,
    installs,
    async check() {
      checks.push(Date.now());
      last = versions.length > 1 ? versions.shift()! : (versions[0] ?? null);
      return last === null ? null : info(last);
    },
    async downloadAndInstall() {
      installs.push(last!);
    },
  };
}

describe('update policy', () => {
  it('checks 8 s after it starts, then every 24 h, and never offers a declined version again', async () => {
    vi.useFakeTimers();
    const updater = fakePolicyUpdater(['0.3.0', '0.3.0', '0.4.0']);
    const asked: string[] = [];
    const stop = startUpdatePolicy(updater, ru, async (message) => {
      asked.push(message);
      return ru.update.later;
    });
    await vi.advanceTimersByTimeAsync(7_999);
    expect(updater.checks).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(asked).toEqual(['Вышла версия 0.3.0. Обновить сейчас?']);
    await vi.advanceTimersByTimeAsync(86_400_000);
    expect(updater.checks).toHaveLength(2);
    expect(asked).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(86_400_000);
    expect(asked.at(-1)).toBe('Вышла версия 0.4.0. Обновить сейчас?');
    expect(updater.installs).toEqual([]);
    stop();
  });

  it('installs on consent, runs one check at a time, and keeps quiet about failures', async () => {
    vi.useFakeTimers();
    const updater = fakePolicyUpdater(['0.3.0']);
    let answer!: (label: string) => void;
    const dialogs: unknown[] = [];
    startUpdatePolicy(updater, ru, (message, options) => {
      dialogs.push({ message, ...options });
      return new Promise((resolve) => (answer = resolve));
    });
    await vi.advanceTimersByTimeAsync(8_000);
    // The daily timer fires while the question is open: no second question.
    await vi.advanceTimersByTimeAsync(86_400_000);
    expect(dialogs).toEqual([
      { message: 'Вышла версия 0.3.0. Обновить сейчас?', title: 'ПЕРНОКА', kind: 'info', buttons: ['Обновить', 'Позже'] },
    ]);
    answer(ru.update.install);
    await vi.advanceTimersByTimeAsync(0);
    expect(updater.installs).toEqual(['0.3.0']);

    const failing = { check: async () => Promise.reject(new Error('сервер недоступен')), downloadAndInstall: async () => undefined };
    const stop = startUpdatePolicy(failing, ru, async () => ru.update.install);
    await vi.advanceTimersByTimeAsync(8_000);
    stop();
  });
});

describe('updater', () => {
  function facility(found: FoundUpdate | null) {
    const listeners = new Set<(p: DownloadProgress) => void>();
    const log: string[] = [];
    const fake: UpdaterFacility & { log: string[]; emit(p: DownloadProgress): void } = {
      log,
      emit: (p) => listeners.forEach((l) => l(p)),
      check: async () => {
        log.push('check');
        return found;
      },
      downloadAndInstall: async (rid) => {
        log.push(`install ${rid}`);
        fake.emit({ rid, event: 'Started', contentLength: 1000 });
        fake.emit({ rid: rid + 1, event: 'Progress', chunkLength: 999 });
        fake.emit({ rid, event: 'Progress', chunkLength: 400 });
        fake.emit({ rid, event: 'Progress', chunkLength: 700 });
        fake.emit({ rid, event: 'Finished' });
      },
      close: async (rid) => void log.push(`close ${rid}`),
      onProgress: (handler) => {
        listeners.add(handler);
        return () => listeners.delete(handler);
      },
      restart: async () => void log.push('restart'),
    };
    return fake;
  }
  const found: FoundUpdate = { rid: 7, currentVersion: '0.2.0', version: '0.3.0', notes: 'Новое', pubDate: '2026-05-01', url: 'https://x/b' };

  it('reports the received share capped at 1, releases the update and restarts', async () => {
    const fake = facility(found);
    const updater = new AppUpdater(fake);
    expect(await updater.check()).toEqual({ version: '0.3.0', notes: 'Новое', pubDate: '2026-05-01', url: 'https://x/b' });
    const shares: number[] = [];
    await updater.downloadAndInstall((share) => shares.push(share));
    expect(shares).toEqual([0, 0.4, 1, 1]);
    expect(fake.log).toEqual(['check', 'install 7', 'close 7', 'restart']);
  });

  it('releases an earlier find before a new check, and checks anew when nothing is pending', async () => {
    const fake = facility(found);
    const updater = new AppUpdater(fake);
    await updater.check();
    await updater.check();
    expect(fake.log).toEqual(['check', 'close 7', 'check']);
    const none = facility(null);
    await new AppUpdater(none).downloadAndInstall();
    expect(none.log).toEqual(['check']);
  });
});
