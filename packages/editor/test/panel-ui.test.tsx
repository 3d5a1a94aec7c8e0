import { undoDepth } from '@codemirror/commands';
import { ensureSyntaxTree } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import './jsdom-layout';
import { noteEditorExtensions } from '../src/extensions';
import { FormatPanel, type FormatPanelProps } from '../src/panel';
import { parse, show } from './commands/fixture';

let view: EditorView | null = null;

afterEach(() => {
  cleanup();
  view?.destroy();
  view = null;
  document.querySelectorAll('.pp-panel__layer').forEach((layer) => layer.remove());
});

function mount(marked: string, props: Partial<FormatPanelProps> = {}) {
  const { doc, selection } = parse(marked);
  view = new EditorView({ state: EditorState.create({ doc, selection, extensions: noteEditorExtensions() }), parent: document.body });
  ensureSyntaxTree(view.state, view.state.doc.length, 5000);
  const v = view;
  render(<FormatPanel view={v} {...props} />);
  return v;
}

const text = () => show(view!.state);
const button = (name: string) => screen.getByRole('button', { name });
/** A pointer press as a mouse gives it: down, then up. */
function press(element: Element) {
  act(() => {
    fireEvent.pointerDown(element, { button: 0 });
    fireEvent.pointerUp(element, { button: 0 });
  });
}
function item(name: string): Element {
  const found = [...document.querySelectorAll('.pp-panel__layer .pp-panel__item')].find((b) => b.querySelector('.pp-panel__label')?.textContent === name);
  if (!found) throw new Error(`no menu item ${name}`);
  return found;
}
const activeButtons = () =>
  [...document.querySelectorAll('.pp-panel .pp-panel__btn--active')].map((b) => b.getAttribute('aria-label')).join(', ');
const checkedItems = () =>
  [...document.querySelectorAll('.pp-panel__layer [aria-checked="true"]')].map((b) => b.querySelector('.pp-panel__label')?.textContent).join(', ');

describe('formatting panel', () => {
  it.each([
    ['plain ⸱text', 'Отменить Повторить Стиль абзаца Начертание Списки Таблица Ссылка Формула Эмодзи', '', 'Текст', 'Без списка'],
    ['**bo⸱ld**', 'Стиль абзаца Начертание Списки Таблица', 'Начертание', 'Текст', 'Без списка'],
    ['## he⸱ad', 'Стиль абзаца', '', 'Заголовок', 'Без списка'],
    ['> [!note] ca⸱ll', 'Стиль абзаца', '', 'Выноска', 'Без списка'],
    ['- [ ] ta⸱sk', 'Списки', '', 'Текст', 'Чек-лист'],
    ['1. on⸱e', 'Списки', '', 'Текст', 'Список с номерами'],
    ['```\nco⸱de\n```', 'Стиль абзаца', '', 'Код', 'Без списка'],
    ['| a | b |\n|---|---|\n| ⸱1 | 2 |', 'Изменить таблицу', '', 'Текст', 'Без списка'],
    ['some *⟨chosen⟩* words', 'Жирный Курсив Подчёркнутый Зачёркнутый Ссылка Формула', 'Курсив', null, null],
  ])('%j: buttons [%s], active [%s], style [%s], list [%s]', (marked, shown, active, style, list) => {
    mount(marked);
    const labels = [...document.querySelectorAll('.pp-panel .pp-panel__btn')].map((b) => b.getAttribute('aria-label'));
    for (const label of shown.split(' ')) expect(labels.join(' ')).toContain(label);
    expect(activeButtons()).toBe(active);
    if (style) {
      press(button('Стиль абзаца'));
      expect(checkedItems()).toBe(style);
      press(button('Стиль абзаца'));
    }
    if (list) {
      press(button('Списки'));
      expect(checkedItems()).toBe(list);
    }
  });

  it('follows the cursor: moving into bold text highlights the weight button', () => {
    const v = mount('plain **bold**');
    expect(activeButtons()).toBe('');
    act(() => v.dispatch({ selection: { anchor: 10 } }));
    expect(activeButtons()).toBe('Начертание');
    act(() => v.dispatch({ selection: { anchor: 8, head: 12 } }));
    expect(activeButtons()).toBe('Жирный');
  });

  it.each([
    ['Стиль абзаца', ['Заголовок', 'Заголовок 2'], 'a⸱', '## a⸱'],
    ['Стиль абзаца', ['Текст'], '# a⸱', 'a⸱'],
    ['Стиль абзаца', ['Цитата'], 'a⸱', '> a⸱'],
    ['Стиль абзаца', ['Автор цитаты'], '> a⸱', '> a\n> — ⸱'],
    ['Стиль абзаца', ['Выноска'], 'a⸱', '> [!note] a⸱'],
    ['Стиль абзаца', ['Код'], 'a⸱', 'a\n\n```\n⸱\n```'],
    ['Стиль абзаца', ['Мелкий текст'], 'a⸱', '<small>a</small>⸱'],
    ['Стиль абзаца', ['Разделитель'], 'a⸱', 'a\n\n---\n⸱'],
    ['Начертание', ['Курсив'], 'a ⸱b', 'a *⸱*b'],
    ['Начертание', ['Зачёркнутый'], 'a ⸱b', 'a ~~⸱~~b'],
    ['Начертание', ['Подсветка'], 'a ⸱b', 'a ==⸱==b'],
    ['Начертание', ['Моноширинный'], 'a ⸱b', 'a `⸱`b'],
    ['Начертание', ['Надстрочный'], 'a ⸱b', 'a <sup>⸱</sup>b'],
    ['Начертание', ['Подстрочный'], 'a ⸱b', 'a <sub>⸱</sub>b'],
    ['Списки', ['Список с маркерами'], 'a⸱', '+ a⸱'],
    ['Списки', ['Без списка'], '* a⸱', 'a⸱'],
    ['Списки', ['Список с номерами'], 'a⸱', '1. a⸱'],
    ['Списки', ['Чек-лист'], 'a⸱', '- [ ] a⸱'],
    ['Списки', ['Сворачиваемый блок'], 'a⸱', '<details>\n<summary>a</summary>\n\n\n⸱\n\n</details>'],
  ])('%s › %s on %j gives %j, closes the menu and focuses the editor', (menu, path, before, after) => {
    const v = mount(before, { bulletMarker: '+' });
    const focus = vi.spyOn(v, 'focus');
    if (menu === 'Начертание') act(() => void fireEvent.contextMenu(button(menu)));
    else press(button(menu));
    for (const name of path) act(() => void fireEvent.pointerDown(item(name), { button: 0 }));
    expect(text()).toBe(after);
    expect(document.querySelector('.pp-panel__layer')).toBeNull();
    expect(focus).toHaveBeenCalled();
  });

  it('plain buttons act on pointer down; the weight button applies bold on a short press and opens its menu on a long one', () => {
    vi.useFakeTimers();
    try {
      mount('a ⸱b');
      act(() => void fireEvent.pointerDown(button('Отменить'), { button: 0 }));
      act(() => void fireEvent.pointerDown(button('Начертание'), { button: 0 }));
      act(() => void vi.advanceTimersByTime(449));
      act(() => void fireEvent.pointerUp(button('Начертание'), { button: 0 }));
      expect(text()).toBe('a **⸱**b');
      act(() => void fireEvent.pointerDown(button('Отменить'), { button: 0 }));
      expect(text()).toBe('a ⸱b');
      act(() => void fireEvent.pointerDown(button('Начертание'), { button: 0 }));
      act(() => void vi.advanceTimersByTime(450));
      act(() => void fireEvent.pointerUp(button('Начертание'), { button: 0 }));
      expect(text()).toBe('a ⸱b');
      expect(screen.getByRole('menu', { name: 'Начертание' })).toBeTruthy();
      expect(button('Начертание').getAttribute('aria-expanded')).toBe('true');
    } finally {
      vi.useRealTimers();
    }
  });

  it('a table button inserts a table outside one; one popover at a time, Escape and a press outside close it', () => {
    mount('a⸱');
    press(button('Таблица'));
    expect(view!.state.doc.toString()).toContain('| Колонка | Колонка | Колонка |');
    press(button('Эмодзи'));
    expect(screen.getByRole('menu', { name: 'Эмодзи' })).toBeTruthy();
    press(button('Формула'));
    expect(screen.queryByRole('menu', { name: 'Эмодзи' })).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Формула' })).toBeTruthy();
    act(() => void fireEvent.keyDown(document.body, { key: 'Escape' }));
    expect(document.querySelector('.pp-panel__layer')).toBeNull();
    press(button('Ссылка'));
    act(() => void fireEvent.pointerDown(view!.contentDOM));
    expect(document.querySelector('.pp-panel__layer')).toBeNull();
  });

  it('the attachment button exists only with onAttach and hands the kind over', () => {
    mount('a⸱');
    expect(screen.queryByRole('button', { name: 'Вложение' })).toBeNull();
    cleanup();
    const onAttach = vi.fn();
    mount('a⸱', { onAttach });
    press(button('Вложение'));
    act(() => void fireEvent.pointerDown(item('Аудиозапись'), { button: 0 }));
    expect(onAttach).toHaveBeenCalledWith('audio');
  });

  it('emoji: the chosen set stays chosen when the picker opens again; an emoji replaces the selection', () => {
    mount('a ⟨b⟩ c');
    press(button('Эмодзи'));
    act(() => void fireEvent.pointerDown(screen.getByRole('button', { name: 'Набор эмодзи 2' })));
    press(button('Эмодзи'));
    press(button('Эмодзи'));
    expect(screen.getByRole('button', { name: 'Набор эмодзи 2' }).getAttribute('aria-pressed')).toBe('true');
    act(() => void fireEvent.pointerDown(screen.getByRole('menuitem', { name: '🗂️' })));
    expect(text()).toBe('a 🗂️⸱ c');
  });

  it('link popover: the fields from the selection, Enter writes the link; an address the app does not open is written and said so', () => {
    mount('see ⟨two words⟩ here', { linkOpens: (url) => /^https?:/.test(url) });
    press(button('Ссылка'));
    const url = document.getElementById('pp-link-url') as HTMLInputElement;
    expect((document.getElementById('pp-link-text') as HTMLInputElement).value).toBe('two words');
    expect(document.activeElement?.id).toBe('pp-link-text');
    act(() => void fireEvent.change(url, { target: { value: 'ftp://files.example/a' } }));
    expect(screen.getByRole('status').textContent).toBe('Такая ссылка сохранится, но из приложения не откроется');
    act(() => void fireEvent.change(url, { target: { value: 'https://x.ru' } }));
    expect(screen.queryByRole('status')).toBeNull();
    act(() => void fireEvent.change(url, { target: { value: 'ftp://files.example/a' } }));
    act(() => void fireEvent.keyDown(url, { key: 'Enter' }));
    expect(text()).toBe('see [two words](ftp://files.example/a)⸱ here');
  });

  it('formula editor: the formula at the cursor, a preview or the error, and its replacement', () => {
    mount('a $x^⸱2$ b');
    press(button('Формула'));
    const tex = document.getElementById('pp-formula-tex') as HTMLTextAreaElement;
    expect(tex.value).toBe('x^2');
    expect(document.querySelector('.pp-formula__preview .katex')).not.toBeNull();
    act(() => void fireEvent.change(tex, { target: { value: '\\frac{' } }));
    expect(screen.getByText('Не удалось разобрать формулу')).toBeTruthy();
    act(() => void fireEvent.change(tex, { target: { value: 'y^2' } }));
    act(() => void fireEvent.keyDown(tex, { key: 'Enter' }));
    expect(text()).toBe('a $y^2$⸱ b');
  });
});

describe('table editor', () => {
  const TABLE = '| a | b |\n|---|---|\n| ⸱1 | 2 |\n| 3 | 4 |';
  const rows = () => view!.state.doc.toString().split('\n');

  it('edits cells, adds and aligns; every write is one undo step', () => {
    const v = mount(TABLE);
    press(button('Изменить таблицу'));
    const cell = screen.getByRole('textbox', { name: 'Столбец 2, 2' });
    act(() => void fireEvent.change(cell, { target: { value: 'x|y' } }));
    expect(rows()[2]).toBe('| 1   | x\\|y |');
    act(() => void fireEvent.focus(cell));
    act(() => void fireEvent.click(screen.getByRole('button', { name: 'Вставить справа' })));
    expect(rows()[0]).toBe('| a   | b    |     |');
    act(() => void fireEvent.click(screen.getByRole('button', { name: 'Вставить снизу' })));
    expect(rows()).toHaveLength(5);
    act(() => void fireEvent.click(screen.getByRole('button', { name: 'По центру' })));
    expect(rows()[1]).toBe('| --- | :--: | --- |');
    const depth = undoDepth(v.state);
    act(() => void fireEvent.click(screen.getByRole('checkbox', { name: 'Строка заголовка' })));
    expect(rows()[1]).not.toContain('---');
    expect(undoDepth(v.state)).toBe(depth + 1);
    act(() => void fireEvent.click(screen.getByRole('button', { name: 'Готово' })));
    expect(document.querySelector('.pp-table')).toBeNull();
  });

  it('removes rows and columns as undoable removals; the undo restores the text and the grid', () => {
    const reports: [string, () => void][] = [];
    mount(TABLE, { onUndoable: (message, undo) => void reports.push([message, undo]) });
    press(button('Изменить таблицу'));
    const before = view!.state.doc.toString();
    act(() => void fireEvent.click(screen.getAllByRole('button', { name: 'Удалить строку' })[1]!));
    expect(rows()).toEqual(['| a   | b   |', '| --- | --- |', '| 3   | 4   |']);
    expect(reports.map(([message]) => message)).toEqual(['Строка удалена']);
    act(() => reports[0]![1]());
    expect(view!.state.doc.toString()).toBe(before);
    expect(document.querySelectorAll('.pp-table__cell')).toHaveLength(6);
    // The header row and the last column are refused and change nothing.
    act(() => void fireEvent.click(screen.getAllByRole('button', { name: 'Удалить строку' })[0]!));
    expect(view!.state.doc.toString()).toBe(before);
    act(() => void fireEvent.click(screen.getByRole('button', { name: 'Удалить столбец' })));
    expect(rows()[0]).toBe('| b   |');
    expect(reports.at(-1)![0]).toBe('Столбец удалён');
    act(() => void fireEvent.click(screen.getByRole('button', { name: 'Удалить столбец' })));
    expect(rows()[0]).toBe('| b   |');
    expect(reports).toHaveLength(2);
    // A row added and at once removed: the removal's undo takes back the removal alone.
    act(() => void fireEvent.click(screen.getByRole('button', { name: 'Вставить снизу' })));
    const added = view!.state.doc.toString();
    act(() => void fireEvent.click(screen.getAllByRole('button', { name: 'Удалить строку' }).at(-1)!));
    act(() => reports.at(-1)![1]());
    expect(view!.state.doc.toString()).toBe(added);
  });

  it('a table removed by another edit: writes are dropped and the popover stays', () => {
    const v = mount(`${TABLE}\n\nafter`);
    press(button('Изменить таблицу'));
    act(() => v.dispatch({ changes: { from: 0, to: v.state.doc.length, insert: 'gone' } }));
    act(() => void fireEvent.click(screen.getByRole('button', { name: 'Вставить слева' })));
    expect(v.state.doc.toString()).toBe('gone');
    expect(document.querySelector('.pp-table')).not.toBeNull();
  });
});
