import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AppController } from '../../src/controller';
import { stringsFor } from '../../src/i18n';
import { vaultsForEachTest, makeController, settle } from './fake-app-host';

const ru = stringsFor('ru');
const vault = vaultsForEachTest();
afterEach(() => {
  vi.useRealTimers();
});

describe('tags', () => {
  it('a tag filter replaces the folder filter and shows the list of the tag', async () => {
    const { controller } = await vault({ 'a/n.md': '# n #работа' });
    controller.openFolder('a');
    controller.openTag('#работа');
    expect(controller.getState()).toMatchObject({ tag: 'работа', folder: null, scope: 'all', route: { name: 'list', tag: 'работа' } });
  });

  it('renaming a tag that occurs nowhere answers 0 without a toast', async () => {
    const { controller, toasts } = await vault({ 'n.md': '# n #дом' });
    const before = toasts.length;
    expect(await controller.renameTag('нет', 'да')).toBe(0);
    expect(toasts.length).toBe(before);
  });

  it('renames the filtered tag in every plain note, moves the filter, and undo moves both back, touching only the notes it rewrote', async () => {
    const { controller, storage, toasts } = await vault({
      'a.md': '# a\n\n#old и #old/вложенный',
      'b.md': '# b\n\nтекст #old',
      'c.md': '# c\n\n#older #gold',
      'd.md': '# d\n\nуже была #new',
    });
    const times = () => Object.fromEntries(controller.getState().notes.map((note) => [note.path, note.updatedAt]));
    const updatedBefore = times();
    controller.openTag('old');
    expect(await controller.renameTag('#old', '  #new ')).toBe(2);
    expect(storage.snapshot()['a.md']).toContain('#new и #new/вложенный');
    expect(storage.snapshot()['c.md']).toContain('#older #gold');
    expect(times()).toEqual(updatedBefore);
    expect(controller.getState()).toMatchObject({ tag: 'new', route: { name: 'list', tag: 'new' } });
    const toast = toasts.at(-1)!;
    expect([toast.message, toast.actionLabel]).toEqual(['Переименовано в 2 заметках', ru.actions.undo]);
    await toast.onAction!();
    expect(storage.snapshot()['a.md']).toContain('#old и #old/вложенный');
    expect(storage.snapshot()['b.md']).toContain('текст #old');
    // A note that had the new tag before the rename keeps it.
    expect(storage.snapshot()['d.md']).toContain('уже была #new');
    expect(controller.getState()).toMatchObject({ tag: 'old', route: { name: 'list', tag: 'old' } });
    expect(controller.getState().tags.map((tag) => tag.tag)).toContain('old');
  });

  it('reads only the notes whose index lists the tag, and leaves "#old" inside code as written', async () => {
    const { controller, storage } = await vault({
      'a.md': '# a\n\n#Old и #old',
      'code.md': '# code\n\n`#old` в коде',
      'b.md': '# b\n\nбез тегов',
    });
    const reads: string[] = [];
    const read = storage.read.bind(storage);
    storage.read = async (path) => {
      reads.push(path);
      return read(path);
    };
    expect(await controller.renameTag('old', 'new')).toBe(1);
    expect(reads.filter((path) => path.endsWith('.md'))).toEqual(['a.md']);
    expect(storage.snapshot()['a.md']).toContain('#Old и #new');
    expect(storage.snapshot()['code.md']).toContain('`#old` в коде');
  });

  it('undo leaves a filter the user moved away from in the meantime', async () => {
    const { controller, toasts } = await vault({ 'a.md': '# a #old', 'b.md': '# b #другой' });
    controller.openTag('old');
    await controller.renameTag('old', 'new');
    controller.openTag('другой');
    await toasts.at(-1)!.onAction!();
    expect(controller.getState().tag).toBe('другой');
  });

  it('a note that cannot be written says the tag was not renamed everywhere', async () => {
    const { controller, storage, toasts } = await vault({ 'a.md': '# a #old' });
    storage.write = async () => {
      throw new Error('сбой');
    };
    expect(await controller.renameTag('old', 'new')).toBe(0);
    expect(toasts.at(-1)?.message).toBe(ru.library.tagRenameFailed);
  });
});

describe('search', () => {
  const files = {
    'Дом/покупки.md': '# Покупки\n\nхлеб и молоко #дом\n\n- [ ] сыр',
    'Работа/план.md': '# План\n\nмолоко для офиса #работа',
    'Работа/отчёт.md': '# Отчёт\n\nцифры за квартал',
  };
  const titles = (c: AppController) => c.getState().results.map((hit) => hit.note.title).sort();

  it.each([
    ['one letter, no filter', 'м', []],
    ['blanks around one letter', '   м  ', []],
    ['a word', 'молоко', ['План', 'Покупки']],
    ['a word in one folder', 'молоко folder:Работа', ['План']],
    ['a tag filter alone', 'tag:дом', ['Покупки']],
    ['a Russian tag filter alone', 'тег:работа', ['План']],
    ['a content filter alone', 'has:todo', ['Покупки']],
    ['a phrase alone', '"за квартал"', ['Отчёт']],
    ['an excluded word', 'молоко -офиса', ['Покупки']],
  ])('%s: %j', async (_case, text, expected) => {
    const { controller } = await vault(files);
    controller.runSearch(text);
    expect(titles(controller)).toEqual(expected);
  });

  it('keeps the box text at once and searches 120 ms after the last keystroke', async () => {
    const { controller } = await vault(files);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    controller.setQuery('мол');
    vi.advanceTimersByTime(100);
    controller.setQuery('молоко');
    expect(controller.getState()).toMatchObject({ query: 'молоко', results: [] });
    vi.advanceTimersByTime(119);
    expect(controller.getState().results).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(titles(controller)).toEqual(['План', 'Покупки']);
    controller.setQuery('м');
    vi.advanceTimersByTime(120);
    expect(controller.getState().results).toEqual([]);
  });

  it('without a vault, finds nothing', () => {
    const { controller } = makeController();
    controller.runSearch('tag:дом');
    expect(controller.getState().results).toEqual([]);
  });

  it('remembers queries trimmed, newest first, each once, at most 8, and stores them', async () => {
    const { controller, host } = await vault();
    for (const text of ['a', '  ', 'b', ' a ', ...'cdefghij']) controller.rememberQuery(text);
    const expected = ['j', 'i', 'h', 'g', 'f', 'e', 'd', 'c'];
    expect(controller.getState().recentQueries).toEqual(expected);
    controller.rememberQuery('  e ');
    expect(controller.getState().recentQueries).toEqual(['e', 'j', 'i', 'h', 'g', 'f', 'd', 'c']);
    await settle(controller);
    expect(host.prefs.values.get('search.recent')).toEqual(['e', 'j', 'i', 'h', 'g', 'f', 'd', 'c']);
  });
});
