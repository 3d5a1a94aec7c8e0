import { describe, expect, it } from 'vitest';
import { stringsFor } from '../../../src/i18n';
import type { NoteRecord } from '../../../src/model';
import { conflictCopies, currentTarget, statusLineOf, syncStatusOf } from '../../../src/screens/settings/sync-status';
import { foldersOverlap, isServerAddress } from '../../../src/screens/settings/sync-targets';
import { initialAppState, type AppState, type ScreenState } from '../../../src/state';

const ru = stringsFor('ru');
const en = stringsFor('en');

function stateWith(partial: Partial<AppState>, sync: Partial<AppState['sync']> = {}): AppState {
  const base = initialAppState('ru');
  return { ...base, ...partial, sync: { ...base.sync, ...sync } };
}

describe('the sync status of the storage page', () => {
  it.each<[string, ScreenState, Partial<AppState>, Partial<AppState['sync']>, string, string]>([
    ['offline with a backend and changes waiting', 'offline', { backendId: 'webdav' }, { state: 'syncing', pending: 3 }, 'Оффлайн', 'offline'],
    ['an error keeps the sync state’s dot', 'error', { backendId: 'webdav' }, { state: 'error' }, 'Не удалось синхронизировать', 'error'],
    ['changes waiting', 'normal', { backendId: 'yandex' }, { state: 'syncing', pending: 2 }, 'Ждёт отправки: 2 изменения', 'syncing'],
    ['nothing waiting', 'normal', { backendId: 'local' }, { state: 'synced', pending: 0 }, 'Синхронизировано', 'synced'],
    ['no backend, while online', 'normal', { backendId: null, backendChoice: 'yandex' }, { state: 'synced' }, 'Синхронизация не подключена', 'offline'],
    // After a restart the folder and the WebDAV password are not there: the choice waits, and says so.
    ['a chosen WebDAV server not attached since a restart', 'normal', { backendId: null, backendChoice: 'webdav' }, { state: 'synced' }, 'Нужно подключить снова', 'error'],
    ['a chosen folder copy not attached since a restart', 'normal', { backendId: null, backendChoice: 'local' }, { state: 'synced', lastSyncAt: 1 }, 'Нужно подключить снова', 'error'],
    ['no backend, while loading', 'loading', { backendId: null }, { state: 'synced' }, 'Синхронизация не подключена', 'offline'],
  ])('%s', (_name, screen, partial, sync, text, dot) => {
    expect(syncStatusOf(stateWith(partial, sync), screen, ru)).toEqual({ text, dot });
  });

  it('the status line: the time (or never), the notes and a size above 0', () => {
    const notes = [{ path: 'a.md' }, { path: 'b.md' }] as NoteRecord[];
    const at = new Date(2026, 0, 5, 9, 7).getTime();
    expect(statusLineOf(stateWith({ notes }, { lastSyncAt: null, bytes: 0 }), ru)).toBe('ещё не было · 2 заметки');
    expect(statusLineOf(stateWith({ notes }, { lastSyncAt: at, bytes: 2048 }), ru)).toBe('09:07 · 2 заметки · 2 КБ');
  });

  it('the current target is the attached one, else the stored choice', () => {
    expect(currentTarget({ backendId: 'yandex', backendChoice: 'webdav' })).toBe('yandex');
    expect(currentTarget({ backendId: null, backendChoice: 'webdav' })).toBe('webdav');
    expect(currentTarget({ backendId: null, backendChoice: null })).toBeNull();
  });

  it('conflict copies are found by the locale’s marker', () => {
    const notes = ['План.md', 'План (конфликт, устройство laptop).md', 'Идеи (конфликт, Папка на устройстве).md', 'Plan (conflict).md'].map(
      (path) => ({ path }) as NoteRecord,
    );
    expect(conflictCopies(notes, ru).map((n) => n.path)).toEqual(['План (конфликт, устройство laptop).md', 'Идеи (конфликт, Папка на устройстве).md']);
    expect(conflictCopies(notes, en).map((n) => n.path)).toEqual(['Plan (conflict).md']);
    expect(ru.settings.sync.conflictsMonth(1)).toContain('объединён автоматически');
    expect(ru.settings.sync.conflictsMonth(2)).toContain('объединены автоматически');
  });
});

describe('the target forms', () => {
  it.each([
    ['https://dav.example.ru/notes', true],
    ['  https://dav.example.ru:8443/remote.php/dav/  ', true],
    ['http://dav.example.ru', false],
    ['dav.example.ru', false],
    ['ftp://dav.example.ru', false],
    ['', false],
  ])('%j is a server address: %s', (address, ok) => {
    expect(isServerAddress(address)).toBe(ok);
  });

  it.each([
    ['/home/u/Заметки', '/home/u/Заметки', true],
    ['/home/u/Заметки', '/home/u/Заметки/', true],
    ['/home/u/Заметки', '/home/u/Заметки/Копия', true],
    ['/home/u/Заметки/Копия', '/home/u', true],
    ['/home/u/Заметки', '/home/u/Заметки-копия', false],
    ['/home/u/Заметки', '/media/disk/Заметки', false],
  ])('%s and %s overlap: %s', (a, b, overlap) => {
    expect(foldersOverlap(a, b)).toBe(overlap);
  });
});
