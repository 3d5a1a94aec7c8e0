import { describe, expect, it, vi } from 'vitest';
import { stringsFor } from '../../../src/i18n';
import type { NoteRecord } from '../../../src/model';
import type { FolderNode } from '../../../src/notes';
import {
  commandHotkey,
  commandList,
  hotkeyLabel,
  paletteResults,
  RecentCommands,
  runPaletteItem,
  type PaletteActions,
  type PaletteItem,
} from '../../../src/screens/palette';
import type { Route } from '../../../src/state';

const ru = stringsFor('ru');

function actions(): PaletteActions {
  return {
    createNote: vi.fn(async () => null),
    togglePalette: vi.fn(),
    navigate: vi.fn(),
    toggleLibrary: vi.fn(),
    openSettings: vi.fn(),
    setPinned: vi.fn(async () => undefined),
    openQuickNote: vi.fn(),
    toggleFocusMode: vi.fn(),
    toggleRawMode: vi.fn(),
    openTag: vi.fn(),
    openFolder: vi.fn(),
    openNote: vi.fn(),
  } as unknown as PaletteActions;
}

const note = (path: string, title: string, extra: Partial<NoteRecord> = {}) =>
  ({ path, title, pinned: false, archived: false, ...extra }) as NoteRecord;
const folder = (path: string) => ({ path, name: path, children: [], count: 0 }) as FolderNode;
const tagCounts = (...tags: string[]) => tags.map((tag) => ({ tag, count: 1 }));

const LIST: Route = { name: 'list' };
const NOTE: Route = { name: 'note', id: 'a.md' };

function setup({ route = LIST, notes = [] as NoteRecord[], folders = [] as FolderNode[], tags = tagCounts(), recent = [] as readonly string[] } = {}) {
  const act = actions();
  const commands = commandList({ route, notes, folder: null }, ru, act, () => null);
  const results = (q: string) => paletteResults(q, commands, { notes, folders, tags }, recent, ru, act);
  return { act, commands, results };
}

const labels = (items: readonly PaletteItem[]) => items.map((item) => item.label);

describe('key texts', () => {
  it.each([
    ['Mod-Shift-x', 'Ctrl+Shift+X'],
    ['Alt-ArrowUp', 'Alt+↑'],
    ['Mod-Enter', 'Ctrl+Enter'],
    ['Mod-,', 'Ctrl+,'],
  ])('hotkeyLabel(%s) is %s', (binding, shown) => expect(hotkeyLabel(binding)).toBe(shown));

  it.each([
    ['line.moveDown', 'Alt+↓'],
    ['insert.link', 'Ctrl+L / Ctrl+Alt+L'],
    ['view.raw', 'Ctrl+E / Ctrl+Alt+E'],
    ['format.h1', 'Ctrl+1 / Ctrl+Shift+1'],
    ['format.bold', 'Ctrl+B'],
    ['app.newNote', null],
  ])('commandHotkey(%s) is %s', (id, shown) => expect(commandHotkey(id)).toBe(shown));
});

describe('the command list', () => {
  it('holds the ten application commands and the two view commands everywhere, the editor commands only on a note', () => {
    const outside = setup().commands.map((item) => item.id);
    expect(outside).toEqual([
      'app.newNote',
      'app.newNoteHere',
      'app.palette',
      'app.globalSearch',
      'app.toggleLibrary',
      'app.settings',
      'app.help',
      'app.togglePin',
      'app.exportNote',
      'app.quickNote',
      'view.focus',
      'view.raw',
    ]);
    const inside = setup({ route: NOTE }).commands;
    const ids = inside.map((item) => item.id);
    expect(ids.slice(0, 12)).toEqual(outside);
    expect(ids.filter((id) => id.endsWith('.alt') || id === 'view.focus' || id === 'view.raw')).toEqual(['view.focus', 'view.raw']);
    expect(ids).toContain('paste.plain');
    const bold = inside.find((item) => item.id === 'format.bold');
    expect([bold?.label, bold?.hotkey]).toEqual(['Жирный', 'Ctrl+B']);
    expect(inside.find((item) => item.id === 'format.h3')?.label).toBe('Заголовок H3');
    expect(inside.find((item) => item.id === 'app.help')?.hotkey).toBeUndefined();
    expect(inside.find((item) => item.id === 'view.focus')?.hotkey).toBe('Ctrl+Shift+F');
  });

  it('pins the note on screen to the opposite, and does nothing outside a note or for a note gone', () => {
    const notes = [note('a.md', 'А', { pinned: true })];
    const run = (route: Route, list: NoteRecord[]) => {
      const { act, commands } = setup({ route, notes: list });
      commands.find((item) => item.id === 'app.togglePin')?.run();
      return (act.setPinned as ReturnType<typeof vi.fn>).mock.calls;
    };
    expect(run(NOTE, notes)).toEqual([['a.md', false]]);
    expect(run(LIST, notes)).toEqual([]);
    expect(run(NOTE, [])).toEqual([]);
  });

  it('an editor command without an editor on screen does nothing, and the palette still closes', () => {
    const { act, commands } = setup({ route: NOTE });
    const bold = commands.find((item) => item.id === 'format.bold');
    expect(bold).toBeDefined();
    expect(() => runPaletteItem(bold!, commands, new RecentCommands(), act)).not.toThrow();
    expect(act.togglePalette).toHaveBeenCalledWith(false);
  });
});

describe('results', () => {
  const tags = tagCounts('дом', ' идеи', 'идеи', 'a', 'b', 'c', 'd', 'e', 'f', 'g');

  it.each([
    ['#', ['#дом', '# идеи', '#идеи', '#a', '#b', '#c', '#d', '#e']],
    ['# идеи', ['# идеи']],
    ['#Дом', []],
    ['/', ['Работа', 'Дом', 'Работа-архив']],
    ['/Раб', ['Работа', 'Работа-архив']],
    ['>хран', ['Хранилище и синхронизация', 'Хранилище']],
    ['>', ['Внешний вид', 'Редактор', 'Хранилище и синхронизация', 'Безопасность', 'Экспорт и импорт', 'Хранилище', 'Аккаунт']],
    ['>АККА', ['Аккаунт']],
  ])('%j lists %j', (q, expected) => {
    const { results } = setup({ tags, folders: [folder('Работа'), folder('Дом'), folder('Работа-архив')] });
    expect(labels(results(q))).toEqual(expected);
  });

  it('runs the opener of a tag, a folder or a section, none of them becoming a recent command', () => {
    const { act, commands, results } = setup({ tags, folders: [folder('Дом')] });
    const recent = new RecentCommands();
    for (const q of ['#дом', '/Дом', '>внеш']) runPaletteItem(results(q)[0], commands, recent, act);
    expect(act.openTag).toHaveBeenCalledWith('дом');
    expect(act.openFolder).toHaveBeenCalledWith('Дом');
    expect(act.openSettings).toHaveBeenCalledWith('appearance');
    expect(recent.list()).toEqual([]);
  });

  it('an empty query lists the recent commands first, then the others in order, at most eight', () => {
    const { commands } = setup({ route: NOTE });
    const recent = new RecentCommands();
    const act = actions();
    const run = (id: string) => runPaletteItem(commands.find((item) => item.id === id)!, commands, recent, act);
    ['view.focus', 'app.help', 'format.bold', 'app.quickNote'].forEach(run);
    expect(recent.list()).toEqual(['app.quickNote', 'format.bold', 'app.help']);
    run('format.bold');
    expect(recent.list()).toEqual(['format.bold', 'app.quickNote', 'app.help']);
    const shown = paletteResults('  ', commands, { notes: [], folders: [], tags: [] }, recent.list(), ru, act);
    expect(shown.map((item) => item.id)).toEqual([
      'format.bold',
      'app.quickNote',
      'app.help',
      'app.newNote',
      'app.newNoteHere',
      'app.palette',
      'app.globalSearch',
      'app.toggleLibrary',
    ]);
    // A recent editor command is not offered outside a note.
    const outside = setup({ recent: recent.list() }).results('');
    expect(outside.map((item) => item.id).slice(0, 3)).toEqual(['app.quickNote', 'app.help', 'app.newNote']);
  });

  it('a query gives the ranked commands, then at most eight unarchived notes ranked by title', () => {
    const notes = [
      ...Array.from({ length: 12 }, (_, i) => note(`n${i}.md`, `Настройка роутера ${String(i).padStart(2, '0')}`)),
      note('old.md', 'Настройки старые', { archived: true }),
      note('exact.md', 'Настройки'),
    ];
    const { results, act } = setup({ notes });
    const found = results('настро');
    const commandsShown = found.filter((item) => item.group === 'КОМАНДЫ');
    const notesShown = found.filter((item) => item.group === 'ЗАМЕТКИ');
    expect(labels(commandsShown)[0]).toBe('Настройки');
    expect(found.slice(0, commandsShown.length)).toEqual(commandsShown);
    expect(notesShown).toHaveLength(8);
    expect(notesShown[0].label).toBe('Настройки');
    expect(labels(notesShown)).not.toContain('Настройки старые');
    notesShown[0].run();
    expect(act.openNote).toHaveBeenCalledWith('exact.md');
    expect(setup({ notes }).results('zzzz')).toEqual([]);
  });
});
