/** The host's own texts: tray, update question, folder dialog. */

export interface DesktopStrings {
  /** Sent as they are with `tray_init`. */
  tray: { quickNote: string; open: string; autostart: string; quit: string; tooltip: string };
  update: { title: string; question: (version: string) => string; install: string; later: string };
  /** The folder dialog's title for the vault and the import, and its buttons. */
  dialog: { pickVault: string; pickImport: string; open: string; cancel: string };
}

const ru: DesktopStrings = {
  tray: {
    quickNote: 'Быстрая заметка',
    open: 'Открыть ПЕРНОКА',
    autostart: 'Запускать при входе в систему',
    quit: 'Выйти',
    tooltip: 'ПЕРНОКА',
  },
  update: {
    title: 'ПЕРНОКА',
    question: (version) => `Вышла версия ${version}. Обновить сейчас?`,
    install: 'Обновить',
    later: 'Позже',
  },
  dialog: { pickVault: 'Где хранить заметки', pickImport: 'Папка, из которой импортировать заметки', open: 'Открыть', cancel: 'Отмена' },
};

const en: DesktopStrings = {
  tray: {
    quickNote: 'Quick note',
    open: 'Open PERNOKA',
    autostart: 'Launch at sign-in',
    quit: 'Quit',
    tooltip: 'PERNOKA',
  },
  update: {
    title: 'PERNOKA',
    question: (version) => `Version ${version} is available. Update now?`,
    install: 'Update',
    later: 'Later',
  },
  dialog: { pickVault: 'Where to keep your notes', pickImport: 'The folder to import notes from', open: 'Open', cancel: 'Cancel' },
};

/** The texts of the locale; Russian for anything but "en". */
export function desktopStringsFor(locale: unknown = 'ru'): DesktopStrings {
  return locale === 'en' ? en : ru;
}
