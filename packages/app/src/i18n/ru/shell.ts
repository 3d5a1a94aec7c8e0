import { monthAt } from '../months';
import { pluralRu } from '../plural';
import type { UiTextTable } from '../types';

// Russian interface texts: the shell, the library screens and the date, time and size vocabulary
// (frame, title bar, shell widgets, sync indicator, debug panel, library, lists, search, archive, trash,
// versions).

type T = UiTextTable;

const notesRu = (n: number) => `${n} ${pluralRu(n, 'заметка', 'заметки', 'заметок')}`;

export const app: T['app'] = {
  wordmark: 'ПЕРНОКА',
  back: 'Назад',
  close: 'Закрыть',
  cancel: 'Отмена',
  more: 'Ещё',
  menu: 'Меню',
  done: 'Готово',
  continue: 'Продолжить',
  skip: 'Пропустить',
  loading: 'Загружаем',
  untitled: 'Без названия',
  resizeLibrary: 'Ширина библиотеки',
  resizeList: 'Ширина списка заметок',
  crashed: 'Что-то сломалось на этом экране',
  crashedHint: 'Остальное приложение работает. Заметки на месте — они лежат в файлах.',
  crashedRetry: 'Показать снова',
};

export const list: T['list'] = {
  title: 'Все заметки',
  openLibrary: 'Открыть библиотеку',
  pinnedSection: 'ЗАКРЕПЛЁННЫЕ',
  newNote: 'Новая заметка',
  searchPlaceholder: 'Поиск по заметкам',
  searchHotkey: 'Ctrl + K',
  listLabel: 'Заметки',
  encrypted: 'Зашифровано',
  pin: 'Закрепить',
  unpin: 'Открепить',
  archive: 'В архив',
  unarchive: 'Вернуть из архива',
  duplicate: 'Дублировать',
  move: 'Переместить',
  encrypt: 'Зашифровать',
  exportNote: 'Экспорт',
  delete: 'Удалить',
  emptyTitle: 'Здесь пока тихо',
  emptyText: 'Первая мысль появится за две секунды',
  emptyFolderTitle: 'В этой папке пусто',
  sortMenu: 'Сортировка',
  sort: {
    updated: 'По дате изменения',
    created: 'По дате создания',
    title: 'По заголовку А-Я',
    manual: 'Вручную',
  },
  words: (n) => `${n} ${pluralRu(n, 'слово', 'слова', 'слов')}`,
  markPinned: 'закреплена',
  markAttachment: 'есть вложение',
  markEncrypted: 'зашифрована',
  lockedPlaceholder: 'Заметка заперта',
};

export const window: T['window'] = {
  minimize: 'Свернуть',
  maximize: 'Развернуть',
  restore: 'Вернуть прежний размер',
  close: 'Закрыть окно',
};

export const attachments: T['attachments'] = {
  title: 'Вложения',
  narrower: 'Уже',
  wider: 'Шире',
  sizeReset: 'Свой размер',
  crop: 'Обрезать',
  cropApply: 'Применить',
  cropFailed: 'Не удалось обрезать это изображение',
  folder: 'Папка вложений',
  placement: {
    shared: 'Общая в корне',
    beside: 'Рядом с заметкой',
    custom: 'Своя папка',
  },
  besideHint: 'папка заметки',
  customLabel: 'Путь к папке',
  customHint: 'Например, файлы',
  naming: 'Имена файлов',
  namingValues: {
    hash: 'Дата и хеш',
    original: 'Исходное имя',
    'date-original': 'Дата и исходное имя',
  },
  largeImages: 'Крупные изображения',
  largeImageValues: {
    original: 'Оставлять оригинал',
    downscale: 'Ужимать до 2048 px',
  },
  largeImagesHint:
    'Снимок с камеры — это 4000 px и несколько мегабайт; в заметке видно ширину колонки. GIF и SVG не трогаем.',
  actualPath: 'Файлы попадают сюда',
  findOrphans: 'Найти неиспользуемые вложения',
  sharedHint: 'Images · Audio · Other files — по типу файла',
  systemFolders: 'Папки вложений в библиотеке',
  systemFolderValues: {
    show: 'Показывать',
    hide: 'Скрыть',
  },
  systemFoldersHint:
    'Images, Audio и Other files создаёт приложение, поэтому в списке папок они серые. Спрятать их можно — файлы при этом остаются на месте и вложения в заметках работают.',
  emptyFolder: 'В этой папке пока нет файлов',
  systemFolderNote: 'Здесь лежат вложения ваших заметок, а не сами заметки.',
  openFailed: 'Не удалось открыть этот файл',
  openRefused: 'Файлы этого типа из заметок не открываются',
  linkRefused: 'Такие ссылки из заметок не открываются',
  folderRefused: 'Эта папка не подойдёт: укажите папку внутри хранилища, не служебную .pernoka',
};

export const library: T['library'] = {
  label: 'Библиотека',
  all: 'Все заметки',
  pinned: 'Закреплённые',
  folders: 'ПАПКИ',
  tags: 'ТЕГИ',
  archive: 'Архив',
  trash: 'Корзина',
  emptyFolders: 'Пока нет папок',
  newSubfolder: 'Новая подпапка',
  rename: 'Переименовать',
  deleteFolder: 'Удалить папку',
  deleteFolderQuestion: (name, n) =>
    `Удалить папку «${name}» и ${n} ${pluralRu(n, 'заметку', 'заметки', 'заметок')}?`,
  deleteFolderOnly: 'Только папку (заметки — в родительскую)',
  deleteFolderWithNotes: 'Папку с заметками (в корзину)',
  folderTrashed: (n) => `Папка удалена · ${notesRu(n)} в корзине`,
  newFolder: 'Новая папка',
  folderNamePrompt: 'Название папки',
  folderNameHint: 'Например, Супервизии',
  create: 'Создать',
  moveFolder: 'Переместить',
  moveFolderTitle: 'Куда переместить',
  moveToRoot: 'В корень',
  currentLocationSuffix: 'сейчас здесь',
  openFileFolderTitle: (name) => `Куда сохранить «${name}»`,
  openFileUnavailable: 'Файл недоступен — возможно, его переместили или удалили',
  openFileNotNote: (name) => `«${name}» — не заметка: открыть можно только файлы .md, .markdown и .txt`,
  droppedImported: (n) =>
    `${n} ${pluralRu(n, 'заметка перенесена', 'заметки перенесены', 'заметок перенесено')}`,
  droppedNotNotes: 'Перетащить сюда можно файлы .md · папку целиком перенесёт Импорт',
  folderCreateFailed: 'Не удалось создать папку',
  folderRenameFailed: 'Не удалось переименовать папку',
  noteRenameFailed: (name, reason) => `Файл «${name}» не переименован по заголовку — заметка сохранена под прежним именем: ${reason}`,
  folderMoveFailed: 'Не удалось переместить папку',
  folderDeleteFailed: 'Не удалось удалить папку целиком — что не удалось перенести, осталось на месте',
  tagRenameFailed: 'Не удалось переименовать тег во всех заметках',
};

export const search: T['search'] = {
  title: 'Поиск',
  placeholder: 'Найти заметку',
  recent: 'НЕДАВНИЕ',
  lastOpened: 'ПОСЛЕДНИЕ ОТКРЫТЫЕ',
  emptyTitle: 'Ничего не нашлось',
  hint: 'Начните печатать — найдём по заголовку, тексту и тегам',
  emptyHintPrefix: 'Попробуйте снять фильтр:',
  filters: {
    tag: 'Тег',
    folder: 'Папка',
    period: 'Период',
    has: 'Содержит',
  },
  hasValues: {
    image: 'картинку',
    file: 'файл',
    todo: 'задачу',
    link: 'ссылку',
  },
  hasChips: {
    image: 'с картинкой',
    file: 'с файлом',
    todo: 'с задачей',
    link: 'со ссылкой',
  },
  periodValues: {
    today: 'Сегодня',
    week: 'За неделю',
    month: 'За месяц',
    year: 'За год',
  },
  inNote: 'Поиск в заметке',
  counter: (index, total) => `${index} из ${total}`,
  replace: 'Заменить',
  replaceAll: 'Заменить всё',
  replaced: (n) => `Заменено: ${n}`,
};

export const notePane: T['notePane'] = {
  title: 'Выберите заметку',
  subtitle: 'или начните новую',
};

export const archive: T['archive'] = {
  title: 'Архив',
  emptyTitle: 'В архиве пусто',
};

export const trash: T['trash'] = {
  title: 'Корзина',
  emptyTitle: 'Корзина пуста',
  restore: 'Восстановить',
  purge: 'Очистить корзину',
  purgeQuestion: 'Очистить корзину? Заметки будут удалены навсегда.',
  purgeConfirm: 'Очистить',
  ttlHint: (days) => `Заметки хранятся ${days} дней, потом удаляются сами`,
  deletedAt: (date) => `удалена ${date}`,
};

export const versions: T['versions'] = {
  title: 'История версий',
  listLabel: 'Версии',
  merged: 'объединено автоматически',
  original: 'исходная версия',
  restore: 'Восстановить эту версию',
  restored: 'Версия восстановлена',
  counters: (added, removed) => `+${added} · \u2212${removed}`,
  empty: 'История пока пуста',
  source: (name) => `источник: ${name}`,
};

export const sync: T['sync'] = {
  indicator: 'Состояние синхронизации',
  panelTitle: 'Синхронизация',
  lastSync: 'Последняя синхронизация',
  never: 'ещё не было',
  notes: notesRu,
  syncNow: 'Синхронизировать сейчас',
  reconnect: 'Нужно подключить снова',
};

export const debug: T['debug'] = {
  title: 'Отладочное меню',
  subtitle: 'Матрица «экран × состояние»: любую её клетку можно воспроизвести',
  screen: 'Экран',
  state: 'Состояние',
  backend: 'Бэкенд синка',
  apply: 'Применить',
  reset: 'Вернуть как есть',
  active: (screen, state) => `Показывается: ${screen} · ${state}`,
  screens: {
    list: 'Список заметок',
    folder: 'Папка/тег',
    note: 'Редактор',
    search: 'Поиск',
    library: 'Библиотека',
    archive: 'Архив',
    trash: 'Корзина',
    settingsSync: 'Настройки · синк',
    backlinks: 'Backlinks',
  },
  states: {
    normal: 'Обычное',
    empty: 'Пустое',
    loading: 'Загрузка',
    offline: 'Оффлайн',
    error: 'Ошибка',
    locked: 'Заперто',
  },
  backends: {
    none: 'без бэкенда',
    local: 'Папка на устройстве',
    webdav: 'WebDAV',
    yandex: 'Яндекс.Диск',
    pernoka: 'Облако Пернок',
  },
  notApplicable: 'У этого экрана нет такого состояния — клетка матрицы пуста',
  backendUnused: 'Выбранный бэкенд не показывает ни один экран',
};

export const months: T['months'] = [
  'ЯНВАРЬ',
  'ФЕВРАЛЬ',
  'МАРТ',
  'АПРЕЛЬ',
  'МАЙ',
  'ИЮНЬ',
  'ИЮЛЬ',
  'АВГУСТ',
  'СЕНТЯБРЬ',
  'ОКТЯБРЬ',
  'НОЯБРЬ',
  'ДЕКАБРЬ',
];

const shortMonths = ['янв', 'фев', 'мар', 'апр', 'мая', 'июн', 'июл', 'авг', 'сен', 'окт', 'ноя', 'дек'];
const genitiveMonths = [
  'января',
  'февраля',
  'марта',
  'апреля',
  'мая',
  'июня',
  'июля',
  'августа',
  'сентября',
  'октября',
  'ноября',
  'декабря',
];

export const dayMonth: T['dayMonth'] = (day, month) => `${day} ${monthAt(shortMonths, month)}`;

export const dayMonthYear: T['dayMonthYear'] = (day, month, year) =>
  `${day} ${monthAt(genitiveMonths, month)} ${year}`;

export const relative: T['relative'] = {
  justNow: 'только что',
  minutesAgo: (n) => `${n} ${pluralRu(n, 'минуту', 'минуты', 'минут')} назад`,
  hoursAgo: (n) => `${n} ${pluralRu(n, 'час', 'часа', 'часов')} назад`,
  yesterday: 'вчера',
};

export const units: T['units'] = {
  bytes: (value) => `${value} Б`,
  kilobytes: (value) => `${value} КБ`,
  megabytes: (value) => `${value} МБ`,
  gigabytes: (value) => `${value} ГБ`,
};
