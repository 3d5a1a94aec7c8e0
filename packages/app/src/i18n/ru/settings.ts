import { LICENSE_ITEMS, PRODUCT_SITE_URL } from '../brand';
import { pluralRu } from '../plural';
import type { UiTextTable } from '../types';

// Russian texts of the settings screen, group `settings`.

const notesRu = (n: number) => `${n} ${pluralRu(n, 'заметка', 'заметки', 'заметок')}`;

/** Joins the parts that are present with " · ". */
const joinParts = (parts: readonly (string | null | undefined)[]) =>
  parts.filter((p): p is string => p != null && p !== '').join(' · ');

export const settings: UiTextTable['settings'] = {
  title: 'Настройки',
  nav: 'Разделы настроек',
  sections: {
    appearance: 'Внешний вид',
    editor: 'Редактор',
    attachments: 'Вложения',
    sync: 'Хранилище и синхронизация',
    security: 'Безопасность',
    transfer: 'Экспорт и импорт',
    storage: 'Хранилище',
    account: 'Аккаунт',
    about: 'О приложении',
  },
  appearance: {
    previewTitle: 'Как это выглядит',
    previewBody:
      'Спокойный текст без лишнего блеска. Здесь видно размер, интерлиньяж и ширину колонки — всё меняется сразу.',
    theme: 'Тема',
    themes: {
      system: 'Система',
      paper: 'Бумага',
      graphite: 'Графит',
      ink: 'Чернила',
    },
    accent: 'Акцент',
    accents: {
      garnet: 'Гранат',
      blueberry: 'Черника',
      slate: 'Грифель',
    },
    fontSize: 'Размер текста',
    fontSizeSmall: 'А',
    fontSizeLarge: 'А',
    lineHeight: 'Интерлиньяж',
    lineHeightValues: {
      '1.45': 'Плотный',
      '1.65': 'Обычный',
      '1.85': 'Просторный',
    },
    columnWidth: 'Ширина колонки',
    columnWidthValues: {
      '640': '640',
      '720': '720',
      full: 'Вся ширина',
    },
    margins: 'Поля по бокам',
    marginsValues: {
      wide: 'Широкие',
      medium: 'Средние',
      narrow: 'Узкие',
    },
    marginsHint:
      'Сколько места по краям остаётся пустым. На маленьком экране широкие поля забирают у текста около трети ширины.',
    typeface: 'Шрифт',
    typefaceValues: {
      sans: 'Geist',
      serif: 'Serif',
    },
    compact: 'Компактный режим',
    subfolderNotes: 'Заметки в папке',
    subfolderNotesValues: {
      own: 'Только этой папки',
      nested: 'И из вложенных',
    },
    subfolderNotesHint:
      'При «только этой папки» открытая папка показывает своё содержимое, как в проводнике. При «и из вложенных» заметки подпапок тоже видны, и у каждой подписано, из какой она папки.',
    searchMode: 'Поиск: что важнее',
    searchModeValues: {
      speed: 'Скорость поиска',
      memory: 'Меньше памяти',
    },
    searchModeHint:
      'Для быстрого поиска приложение держит в памяти вторую, подготовленную копию текста заметок. На хранилище в тысячи заметок это десятки мегабайт. При «меньше памяти» копии нет — поиск считает её на лету и потому отвечает медленнее.',
  },
  editor: {
    mode: 'Режим редактора',
    modeValues: {
      simple: 'Простой',
      pro: 'Профессиональный',
    },
    modeHint: 'В простом режиме разметка Markdown скрыта: форматируйте панелью или сочетаниями клавиш',
    typewriter: 'Держать строку по центру (typewriter)',
    moveDone: 'Переносить выполненные вниз',
    spellcheck: 'Проверять орфографию',
    listMarker: 'Маркер списка',
    listMarkColor: 'Цвет маркера и номера',
    listMarkColors: {
      muted: 'Приглушённый',
      text: 'Как текст',
      accent: 'Акцентный',
    },
    listIndent: 'Сдвиг списка вправо',
    listIndents: {
      none: 'Нет',
      normal: 'Обычный',
      wide: 'Широкий',
    },
    panelPlacement: 'Панель форматирования',
    panelPlacements: {
      bottom: 'Внизу по центру',
      top: 'Вверху под шапкой',
      floating: 'Плавающая',
    },
    panelPlacementHint:
      'Плавающую панель можно перетащить за ручку слева — она останется у того края, к которому вы её поставили',
    panelMove: 'Переместить панель',
  },
  sync: {
    statusSynced: 'Синхронизировано',
    statusLocalOnly: 'Синхронизация не подключена',
    statusPending: (n) => `Ждёт отправки: ${n} ${pluralRu(n, 'изменение', 'изменения', 'изменений')}`,
    statusLine: (state, n, last) => joinParts([state, notesRu(n), last]),
    syncNow: 'Синхронизировать сейчас',
    backends: 'Где живут заметки',
    whereHint:
      'Место одно: заметки либо только на этом устройстве, либо ещё и в одном выбранном хранилище. Что бы вы ни выбрали, накопленное уедет туда, а всё, что уже лежит там, приедет сюда. Ничего не удаляется: если заметка есть в обоих местах и различается, сохранятся обе версии',
    firstSyncSummary: (up, down, both) =>
      joinParts([`Выложено ${up}`, `получено ${down}`, both > 0 ? `обе версии сохранены: ${both}` : null]),
    modeLocalOnly: 'Только на этом устройстве',
    modeLocalOnlyHint: 'Синхронизации нет. Заметки лежат в папке и никуда не уходят',
    modeCopy: 'Копия в другой папке',
    modeCopyHint:
      'Например, в папке клиента Яндекс.Диска: синхронизацию делает он, бесплатно и мимо нашего облака',
    current: 'сейчас',
    choose: 'Выбрать',
    connected: 'Подключено',
    connect: 'Подключить',
    disconnect: 'Отключить',
    webdavCard: 'WebDAV',
    webdavHint: 'Любой сервер: Nextcloud, ownCloud, свой',
    webdavUrl: 'Адрес сервера',
    webdavUser: 'Логин',
    webdavPassword: 'Пароль',
    yandex: 'Яндекс.Диск',
    yandexToken: 'Токен доступа к Диску',
    yandexHint: 'Доступ к Диску выдаётся отдельно от входа в аккаунт',
    cloud: 'Облако Пернок',
    cloudUnavailableBadge: 'недоступно',
    cloudUnavailableHint: 'Облако Пернок здесь пока недоступно — заметки остаются на этом устройстве',
    localFolder: 'Папка на устройстве',
    copyOverlapsVault: 'Копия не может лежать в папке с заметками или вокруг неё — выберите другую папку',
    webdavAddressInvalid: 'Адрес сервера начинается с https:// — например, https://dav.example.ru/notes',
    askCloud: 'Вы вошли в облако. Синхронизировать заметки с ним?',
    conflictsMonth: (n) =>
      `Конфликтов за месяц: ${n} — ${n === 1 ? 'объединён' : 'объединены'} автоматически, обе версии в истории`,
    historyLink: 'История',
  },
  about: {
    product: 'Приложение',
    productName: 'ПЕРНОКА',
    publisher: 'Издатель',
    publisherName: 'ТОВЕЛО',
    version: 'Версия',
    build: 'Сборка',
    legal: 'Юридические документы',
    legalTerms: 'Пользовательское соглашение',
    legalNotes: 'Особые условия ПЕРНОК',
    legalPrivacy: 'Политика обработки персональных данных',
    legalMarketing: 'Согласие на рекламу',
    licenses: 'Свободные компоненты, из которых собрано приложение:',
    licenseItems: LICENSE_ITEMS,
    site: 'Сайт приложения',
    siteUrl: PRODUCT_SITE_URL,
  },
  security: {
    soon: 'СКОРО',
    soonTitle: 'Раздел скоро откроется',
    soonNote:
      'Пароль хранилища, биометрия и автозамок переедут сюда вместе с новой защитой — с современной биометрией и Яндекс Ключом. Пока шифрование заметки включается из меню самой заметки, а пароль спрашивается при её открытии.',
    encryptDefault: 'Шифровать новые заметки',
    encryptDefaultHint: 'Пока хранилище открыто. После автозамка — как обычно',
    encryptDefaultNoPassword: 'Сначала зашифруйте любую заметку — тогда появится пароль хранилища',
    biometrics: 'Разблокировать биометрией',
    biometricsPassword: 'Пароль хранилища',
    biometricsPasswordHint: 'Нужен, чтобы положить ключ в защищённый модуль. Введите его — тогда тумблер включится',
    biometricsUnverifiable:
      'Пароль пока не на чем проверить: зашифруйте любую заметку или разблокируйте существующую — и включите биометрию снова',
    biometricsFailed: 'Система не дала доступ к защищённому модулю. Биометрия не включена',
    keyringPasswordHint: 'Нужен, чтобы положить ключ в связку ключей системы. Введите его — тогда тумблер включится',
    keyringUnverifiable:
      'Пароль пока не на чем проверить: зашифруйте любую заметку или разблокируйте существующую — и включите вход через связку ключей снова',
    keyringFailed: 'Система не дала доступ к связке ключей. Вход через связку ключей не включён',
    secureScreen: 'Скрывать заметки на снимках и записи экрана',
    changePassword: 'Сменить пароль',
    changeTitle: 'Смена пароля хранилища',
    currentPassword: 'Текущий пароль',
    newPassword: 'Новый пароль',
    changeNote: 'Заметки будут перешифрованы новым паролем. Это единственное место, где он меняется',
    changeUnverifiable:
      'Текущий пароль не на чем проверить: в хранилище нет ни одной зашифрованной заметки и нет контрольной записи. Разблокируйте любую заметку — и повторите',
    changeWriteFailed: 'Не удалось записать перешифрованные заметки — пароль не изменён, заметки открываются прежним паролем',
    changeDone: (n) => `Пароль изменён · перешифровано ${notesRu(n)}`,
    changePartial: (names) =>
      `Не удалось перешифровать: ${names.join(' · ')} — они открываются прежним паролем`,
  },
  transfer: {
    importTitle: 'Импорт',
    importButton: 'Импортировать заметки',
    exportTitle: 'Экспорт',
    exportAll: 'Выгрузить всё в zip',
    exportNote: 'Текущая заметка',
    formats: {
      md: 'Markdown',
      pdf: 'PDF',
      html: 'HTML',
      docx: 'DOCX',
      zip: 'ZIP',
    },
    shareTitle: 'Как делиться заметкой',
    shareValues: {
      markdown: 'Markdown',
      plain: 'Простой текст',
    },
    shareHint: 'В таком виде заметка уходит в другие приложения через «Поделиться»',
    saved: (name) => `Сохранено: ${name}`,
  },
  storage: {
    pathLabel: 'Папка с заметками',
    sizeLabel: 'Размер',
    filesLabel: 'Файлов',
    openFolder: 'Открыть папку',
    changeFolder: 'Сменить папку',
    changeFolderHint: 'Заметки не переносятся автоматически — скопируйте их сами',
    findOrphans: 'Найти неиспользуемые вложения',
    orphansFound: (n) => `Неиспользуемых вложений: ${n}`,
    orphansEncrypted: 'Зашифрованные заметки не просматриваются — вложения, нужные только им, тоже посчитаны',
    rebuild: 'Перестроить индекс',
    rebuildHint: 'Безопасно: индекс — производная от файлов',
  },
  account: {
    noAccount: 'Аккаунт не нужен для локальной работы',
    signIn: 'Войти',
    signOut: 'Выйти',
    signOutQuestion: 'Выйти из аккаунта? Локальные заметки останутся на устройстве.',
    signOutConfirm: 'Выйти',
    deleteAccount: 'Удалить учётную запись',
    deleteAccountHint:
      'Учётную запись удаляет администратор. Откроется письмо с готовым запросом: отправьте его с адреса этой учётной записи, иначе администратор попросит подтвердить, что она ваша. Заметки на устройстве останутся.',
    deleteAccountSubject: 'Удалить учётную запись ПЕРНОКА',
    deleteAccountBody: 'Прошу удалить мою учётную запись ПЕРНОКА: {email}',
  },
  reset: 'Сбросить настройки',
  resetQuestion: 'Вернуть все настройки к исходным? Заметки останутся как были.',
  resetConfirm: 'Сбросить',
  debugMenu: 'Отладочное меню',
};
