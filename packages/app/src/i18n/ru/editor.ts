import { HELP_KEYS as K } from '../brand';
import { pluralRu } from '../plural';
import type { UiTextTable } from '../types';

// Russian interface texts of the note editor screen, the quick note, the help screen, the command palette
// and the share sheet. The editor core's own texts (`EditorStrings`) are not here: they belong to the editor.

type T = UiTextTable;

const wordsRu = (n: number) => `${n} ${pluralRu(n, 'слово', 'слова', 'слов')}`;

export const note: T['note'] = {
  info: 'Инфо',
  raw: 'Показать разметку',
  modeSimple: 'Простой режим',
  modePro: 'Профессиональный режим',
  markupShow: 'Показать всю разметку',
  markupHide: 'Скрыть разметку',
  focus: 'Фокус',
  focusHint: 'фокус · Esc — выйти',
  lockNow: 'Запереть сейчас',
  share: 'Поделиться',
  shareCopied: 'Текст заметки скопирован',
  shareFailed: (detail) => (detail ? `Не удалось поделиться · ${detail}` : 'Не удалось поделиться'),
  backlinksTitle: (n) => `↩ ССЫЛАЮТСЯ НА ЭТУ ЗАМЕТКУ · ${n}`,
  statusChanged: 'изменено только что',
  statusAutosave: 'автосохранение — всегда',
  statusWords: wordsRu,
  titlePlaceholder: 'Название заметки',
  placeholder: 'Просто пишите. Первая строка станет заголовком, #тег — тегом, а сохранится всё само',
  infoPanel: {
    title: 'Инфо',
    created: 'Создана',
    updated: 'Изменена',
    stats: 'Объём',
    chars: (n) => `${n} ${pluralRu(n, 'знак', 'знака', 'знаков')}`,
    readingTime: (minutes) => `${minutes} мин чтения`,
    attachments: 'Вложения',
    backlinks: 'Ссылаются на заметку',
    actions: 'Действия',
    path: 'Файл',
    pathCopied: 'Путь скопирован',
  },
};

export const quickNote: T['quickNote'] = {
  title: 'Быстрая записка',
  open: 'Открыть быструю записку',
  placeholder: 'Что записать?',
  fieldLabel: 'Текст записки',
  folderLabel: 'Папка',
  rootFolder: 'Все заметки',
  attach: 'Приложить изображение',
  voice: 'Надиктовать',
  save: 'Записать',
  saving: 'Записываем',
  saved: 'Записка добавлена',
  open2: 'Открыть',
};

export const help: T['help'] = {
  title: 'Справка',
  open: 'Справка',
  hotkeyGroups: [
    {
      title: 'ТЕКСТ',
      items: [
        ['Жирный', K.bold],
        ['Курсив', K.italic],
        ['Подсветка', K.highlight],
        ['Зачёркнутый', K.strike],
        ['Подчёркнутый', K.underline],
        ['Заголовки 1–6', K.headings],
        ['Обычный текст', K.body],
        ['Цитата', K.quote],
        ['Код-блок', K.codeBlock],
      ],
    },
    {
      title: 'СПИСКИ И ЗАДАЧИ',
      items: [
        ['Список с маркерами', K.bulletList],
        ['Список с номерами', K.orderedList],
        ['Чек-лист', K.checklist],
        ['Отметить задачу', K.toggleTask],
      ],
    },
    {
      title: 'ССЫЛКИ И СТРОКИ',
      items: [
        ['Ссылка', K.link],
        ['Wiki-ссылка', K.wikiLink],
        ['Дублировать строку', K.duplicateLine],
        ['Двигать строку', K.moveLine],
        ['Вставить без форматирования', K.pastePlain],
      ],
    },
    {
      title: 'ЗАМЕТКИ И ОКНО',
      items: [
        ['Новая заметка', K.newNote],
        ['Новая заметка в этой папке', K.newNoteHere],
        ['Поиск по заметкам', K.search],
        ['Палитра команд', K.palette],
        ['Найти в заметке', K.find],
        ['Заменить', K.replace],
        ['Библиотека', K.library],
        ['Настройки', K.settings],
        ['Режим фокуса', K.focus],
        ['Показать разметку', K.markup],
        ['Закрепить заметку', K.pin],
        ['Экспорт заметки', K.exportNote],
      ],
    },
  ],
  markdownTitle: 'Разметка Markdown',
  markdownIntro:
    'Заметки — обычные файлы .md. Разметка остаётся в файле, даже когда простой режим её прячет: любой другой редактор увидит то же самое.',
  markdown: [
    ['# Заголовок', 'заголовок первого уровня; ## — второго, и так до ######'],
    ['**жирный**', 'жирное начертание'],
    ['*курсив*', 'курсив'],
    ['~~зачёркнутый~~', 'зачёркнутый текст'],
    ['==подсветка==', 'выделение маркером'],
    ['`код`', 'моноширинный фрагмент внутри строки'],
    ['```', 'блок кода: строка из трёх обратных кавычек до и после'],
    ['> цитата', 'цитата'],
    ['> [!note] текст', 'выноска — крупная врезка внутри текста'],
    ['- пункт', 'список с маркерами; 1. — с номерами'],
    ['- [ ] дело', 'чек-лист; отмеченный пункт — - [x]'],
    ['---', 'разделитель на всю ширину'],
    ['[текст](адрес)', 'ссылка'],
    ['![](attachments/файл.png)', 'изображение из вложений'],
    ['[[Заметка]]', 'ссылка на другую заметку по её названию'],
    ['#тег и #тег/вложенный', 'тег; вложенные пишутся через косую черту'],
    ['| a | b |', 'таблица: строка заголовка, под ней строка из дефисов'],
  ],
  updatesTitle: 'Обновления',
  updates: [
    'На компьютере приложение вскоре после запуска, а потом раз в сутки проверяет, не вышла ли новая версия, и спрашивает, прежде чем её поставить. Без вашего согласия ничего не обновляется.',
    'На Android обновления приходят через магазин приложений, как у любого другого приложения.',
    'В браузере всегда открыта последняя версия: обновляться ничего не нужно, достаточно перезагрузить страницу.',
    'Обновления никогда не трогают заметки: они лежат в вашей папке обычными файлами и остаются как были.',
  ],
  footer:
    'Те же действия есть на панели форматирования. Где указаны два сочетания, второе — для браузера: он оставляет себе Ctrl+1…8, Ctrl+0, Ctrl+L и Ctrl+E. В приложениях работают оба.',
};

export const palette: T['palette'] = {
  label: 'Палитра команд',
  placeholder: 'Команда, заметка, #тег или > настройка',
  groups: {
    commands: 'КОМАНДЫ',
    notes: 'ЗАМЕТКИ',
    folders: 'ПАПКИ',
    tags: 'ТЕГИ',
    settings: 'НАСТРОЙКИ',
  },
  footer: '↑↓ — выбор · ↵ — открыть · # — теги · > — настройки',
  empty: 'Ничего не нашлось',
};

export const commands: T['commands'] = {
  newNote: 'Новая заметка',
  newNoteHere: 'Новая заметка в текущей папке',
  palette: 'Палитра команд',
  focusMode: 'Режим фокуса',
  findInNote: 'Поиск в заметке',
  replaceInNote: 'Замена в заметке',
  globalSearch: 'Глобальный поиск',
  toggleRaw: 'Показать разметку',
  toggleLibrary: 'Показать библиотеку',
  bold: 'Жирный',
  italic: 'Курсив',
  highlight: 'Подсветка',
  strike: 'Зачёркнутый',
  underline: 'Подчёркнутый',
  heading: (level) => `Заголовок H${level}`,
  paragraph: 'Обычный абзац',
  bulletList: 'Маркированный список',
  orderedList: 'Нумерованный список',
  checkbox: 'Чекбокс',
  quote: 'Цитата',
  codeBlock: 'Код-блок',
  link: 'Вставить ссылку',
  wikiLink: 'Wiki-ссылка',
  duplicateLine: 'Дублировать строку',
  moveLine: 'Двигать строку',
  moveLineUp: 'Переместить строку выше',
  moveLineDown: 'Переместить строку ниже',
  pastePlain: 'Вставить без форматирования',
  toggleTask: 'Отметить чекбокс',
  settings: 'Настройки',
  exportNote: 'Экспорт заметки',
  togglePin: 'Закрепить/открепить',
  quickNote: 'Быстрая записка',
};

export const share: T['share'] = {
  title: 'Сохранить в ПЕРНОКА',
  newNote: 'Новая заметка',
  existing: 'Добавить в заметку',
  folder: 'Папка',
  add: 'Добавить',
  added: (name) => `Добавлено в «${name}»`,
  open: 'Открыть',
};
