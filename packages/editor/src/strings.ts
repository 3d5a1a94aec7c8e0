import { Facet } from '@codemirror/state';

/** The editor's own interface texts: one Russian set, whatever the interface language. */
export interface EditorStrings {
  find: {
    placeholder: string;
    replacePlaceholder: string;
    count(current: number, total: number): string;
    empty: string;
    next: string;
    previous: string;
    replace: string;
    replaceAll: string;
    close: string;
  };
  focus: { hint: string };
  editor: { placeholder: string; remoteImage: string };
  panel: {
    label: string;
    undo: string;
    redo: string;
    blockStyle: string;
    headingLevel(n: number): string;
    back: string;
    weight: string;
    lists: string;
    table: string;
    tableEdit: string;
    link: string;
    linkText: string;
    linkUrl: string;
    /** Said under an address whose scheme the app does not open; the link is written all the same. */
    linkWontOpen: string;
    insert: string;
    cancel: string;
    attachment: string;
    formula: string;
    formulaPlaceholder: string;
    formulaBlock: string;
    formulaBroken: string;
    done: string;
    emoji: string;
    emojiGroup(n: number): string;
    styles: Record<'text' | 'heading' | 'quote' | 'quoteAuthor' | 'callout' | 'code' | 'small' | 'divider', string>;
    weights: Record<'bold' | 'italic' | 'underline' | 'strike' | 'highlight' | 'mono' | 'superscript' | 'subscript', string>;
    listKinds: Record<'none' | 'bullet' | 'ordered' | 'task' | 'details', string>;
    attachments: Record<'image' | 'file' | 'audio', string>;
    hotkeys: Record<'bold' | 'italic' | 'text' | 'quote' | 'code' | 'bullet' | 'ordered' | 'task', string>;
    tableMenu: {
      row: string;
      column: string;
      align: string;
      aligns: Record<'left' | 'center' | 'right', string>;
      insertAbove: string;
      insertBelow: string;
      insertLeft: string;
      insertRight: string;
      removeRow: string;
      removeColumn: string;
      rowRemoved: string;
      columnRemoved: string;
      headerRow: string;
      title: string;
      dragRow: string;
      dragColumn: string;
      addRow: string;
      addColumn: string;
      columnNumber(n: number): string;
      noVertical: string;
    };
  };
}

export const defaultEditorStrings: EditorStrings = {
  find: {
    placeholder: 'Найти',
    replacePlaceholder: 'Заменить',
    count: (current, total) => `${current} из ${total}`,
    empty: 'Ничего не нашлось',
    next: 'Дальше',
    previous: 'Назад',
    replace: 'Заменить',
    replaceAll: 'Заменить всё',
    close: 'Закрыть',
  },
  focus: { hint: 'фокус · Esc — выйти' },
  editor: {
    placeholder: 'Просто пишите. Первая строка станет заголовком, #тег — тегом, а сохранится всё само',
    remoteImage: 'Изображение из сети',
  },
  panel: {
    label: 'Форматирование',
    undo: 'Отменить',
    redo: 'Повторить',
    blockStyle: 'Стиль абзаца',
    headingLevel: (n) => `Заголовок ${n}`,
    back: 'Назад',
    weight: 'Начертание',
    lists: 'Списки',
    table: 'Таблица',
    tableEdit: 'Изменить таблицу',
    link: 'Ссылка',
    linkText: 'Текст',
    linkUrl: 'Адрес',
    linkWontOpen: 'Такая ссылка сохранится, но из приложения не откроется',
    insert: 'Вставить',
    cancel: 'Отмена',
    attachment: 'Вложение',
    formula: 'Формула',
    formulaPlaceholder: 'Формула LaTeX',
    formulaBlock: 'Отдельной строкой',
    formulaBroken: 'Не удалось разобрать формулу',
    done: 'Готово',
    emoji: 'Эмодзи',
    emojiGroup: (n) => `Набор эмодзи ${n}`,
    styles: {
      text: 'Текст',
      heading: 'Заголовок',
      quote: 'Цитата',
      quoteAuthor: 'Автор цитаты',
      callout: 'Выноска',
      code: 'Код',
      small: 'Мелкий текст',
      divider: 'Разделитель',
    },
    weights: {
      bold: 'Жирный',
      italic: 'Курсив',
      underline: 'Подчёркнутый',
      strike: 'Зачёркнутый',
      highlight: 'Подсветка',
      mono: 'Моноширинный',
      superscript: 'Надстрочный',
      subscript: 'Подстрочный',
    },
    listKinds: {
      none: 'Без списка',
      bullet: 'Список с маркерами',
      ordered: 'Список с номерами',
      task: 'Чек-лист',
      details: 'Сворачиваемый блок',
    },
    attachments: { image: 'Изображение', file: 'Файл', audio: 'Аудиозапись' },
    hotkeys: {
      bold: 'Ctrl+B',
      italic: 'Ctrl+I',
      text: 'Ctrl+0',
      quote: 'Ctrl+Shift+Q',
      code: 'Ctrl+Shift+C',
      bullet: 'Ctrl+Shift+L',
      ordered: 'Ctrl+Shift+O',
      task: 'Ctrl+Shift+K',
    },
    tableMenu: {
      row: 'Строка',
      column: 'Столбец',
      align: 'Выравнивание',
      aligns: { left: 'По левому краю', center: 'По центру', right: 'По правому краю' },
      insertAbove: 'Вставить сверху',
      insertBelow: 'Вставить снизу',
      insertLeft: 'Вставить слева',
      insertRight: 'Вставить справа',
      removeRow: 'Удалить строку',
      removeColumn: 'Удалить столбец',
      rowRemoved: 'Строка удалена',
      columnRemoved: 'Столбец удалён',
      headerRow: 'Строка заголовка',
      title: 'Таблица',
      dragRow: 'Перетащить строку',
      dragColumn: 'Перетащить столбец',
      addRow: 'Строка',
      addColumn: 'Столбец',
      columnNumber: (n) => `Столбец ${n}`,
      noVertical: 'По вертикали markdown не выравнивает',
    },
  },
};

/** The editor's texts, fixed when the editor is made; the first value provided wins. */
export const editorStrings = Facet.define<EditorStrings, EditorStrings>({
  combine: (values) => values[0] ?? defaultEditorStrings,
  static: true,
});
