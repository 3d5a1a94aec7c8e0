import { monthAt } from '../months';
import { pluralEn } from '../plural';
import type { UiTextTable } from '../types';

// English interface texts: the shell, the library screens and the date, time and size vocabulary
// (frame, title bar, shell widgets, sync indicator, debug panel, library, lists, search, archive, trash,
// versions).

type T = UiTextTable;

const notesEn = (n: number) => `${n} ${pluralEn(n, 'note', 'notes')}`;

export const app: T['app'] = {
  wordmark: 'PERNOKA',
  back: 'Back',
  close: 'Close',
  cancel: 'Cancel',
  more: 'More',
  menu: 'Menu',
  done: 'Done',
  continue: 'Continue',
  skip: 'Skip',
  loading: 'Loading',
  untitled: 'Untitled',
  resizeLibrary: 'Library width',
  resizeList: 'Note list width',
  crashed: 'Something broke on this screen',
  crashedHint: 'The rest of the app still works. Your notes are safe — they live in files.',
  crashedRetry: 'Try again',
};

export const list: T['list'] = {
  title: 'All notes',
  openLibrary: 'Open library',
  pinnedSection: 'PINNED',
  newNote: 'New note',
  searchPlaceholder: 'Search notes',
  searchHotkey: 'Ctrl + K',
  listLabel: 'Notes',
  encrypted: 'Encrypted',
  pin: 'Pin',
  unpin: 'Unpin',
  archive: 'Archive',
  unarchive: 'Restore from archive',
  duplicate: 'Duplicate',
  move: 'Move',
  encrypt: 'Encrypt',
  exportNote: 'Export',
  delete: 'Delete',
  emptyTitle: 'It is quiet here',
  emptyText: 'The first thought takes two seconds',
  emptyFolderTitle: 'This folder is empty',
  sortMenu: 'Sorting',
  sort: {
    updated: 'By date modified',
    created: 'By date created',
    title: 'By title A-Z',
    manual: 'Manually',
  },
  words: (n) => `${n} ${pluralEn(n, 'word', 'words')}`,
  markPinned: 'pinned',
  markAttachment: 'has an attachment',
  markEncrypted: 'encrypted',
  lockedPlaceholder: 'Note locked',
};

export const window: T['window'] = {
  minimize: 'Minimize',
  maximize: 'Maximize',
  restore: 'Restore down',
  close: 'Close window',
};

export const attachments: T['attachments'] = {
  title: 'Attachments',
  narrower: 'Narrower',
  wider: 'Wider',
  sizeReset: 'Original size',
  crop: 'Crop',
  cropApply: 'Apply',
  cropFailed: 'Could not crop this image',
  folder: 'Attachment folder',
  placement: {
    shared: 'Shared, at the root',
    beside: 'Next to the note',
    custom: 'A folder of your own',
  },
  besideHint: 'the note folder',
  customLabel: 'Folder path',
  customHint: 'For example, files',
  naming: 'File names',
  namingValues: {
    hash: 'Date and hash',
    original: 'Original name',
    'date-original': 'Date and original name',
  },
  largeImages: 'Large images',
  largeImageValues: {
    original: 'Keep the original',
    downscale: 'Shrink to 2048 px',
  },
  largeImagesHint:
    'A camera photo is 4000 px and several megabytes, while a note only shows the width of its column. GIF and SVG are left alone.',
  actualPath: 'Files go here',
  findOrphans: 'Find unused attachments',
  sharedHint: 'Images · Audio · Other files — by file type',
  systemFolders: 'Attachment folders in the library',
  systemFolderValues: {
    show: 'Show',
    hide: 'Hide',
  },
  systemFoldersHint:
    'The app creates Images, Audio and Other files, so they are grayed out in the folder list. You can hide them — the files stay where they are and attachments in notes keep working.',
  emptyFolder: 'No files in this folder yet',
  systemFolderNote: 'This folder holds attachments of your notes, not the notes themselves.',
  openFailed: 'Could not open this file',
  openRefused: 'Files of this type are not opened from notes',
  linkRefused: 'Links of this kind are not opened from notes',
  folderRefused: 'This folder will not do: name a folder inside the vault, not the service folder .pernoka',
};

export const library: T['library'] = {
  label: 'Library',
  all: 'All notes',
  pinned: 'Pinned',
  folders: 'FOLDERS',
  tags: 'TAGS',
  archive: 'Archive',
  trash: 'Trash',
  emptyFolders: 'No folders yet',
  newSubfolder: 'New subfolder',
  rename: 'Rename',
  deleteFolder: 'Delete folder',
  deleteFolderQuestion: (name, n) => `Delete folder “${name}” and ${notesEn(n)}?`,
  deleteFolderOnly: 'Folder only (notes go to the parent)',
  deleteFolderWithNotes: 'Folder with its notes (to the trash)',
  folderTrashed: (n) => `Folder deleted · ${notesEn(n)} moved to trash`,
  newFolder: 'New folder',
  folderNamePrompt: 'Folder name',
  folderNameHint: 'For example, Supervision',
  create: 'Create',
  moveFolder: 'Move',
  moveFolderTitle: 'Move to',
  moveToRoot: 'To the root',
  currentLocationSuffix: 'currently here',
  openFileFolderTitle: (name) => `Save "${name}" to`,
  openFileUnavailable: 'File unavailable — it may have been moved or deleted',
  openFileNotNote: (name) => `"${name}" is not a note: only .md, .markdown and .txt files can be opened`,
  droppedImported: (n) => `${notesEn(n)} imported`,
  droppedNotNotes: 'Drop .md files here · use Import for a whole folder',
  folderCreateFailed: 'Could not create the folder',
  folderRenameFailed: 'Could not rename the folder',
  noteRenameFailed: (name, reason) => `"${name}" was not renamed after its title — the note is saved under its old name: ${reason}`,
  folderMoveFailed: 'Could not move the folder',
  folderDeleteFailed: 'Could not delete the whole folder — whatever could not be moved stayed where it was',
  tagRenameFailed: 'Could not rename the tag in every note',
};

export const search: T['search'] = {
  title: 'Search',
  placeholder: 'Find a note',
  recent: 'RECENT',
  lastOpened: 'RECENTLY OPENED',
  emptyTitle: 'Nothing found',
  hint: 'Start typing — we search titles, text and tags',
  emptyHintPrefix: 'Try removing a filter:',
  filters: {
    tag: 'Tag',
    folder: 'Folder',
    period: 'Period',
    has: 'Contains',
  },
  hasValues: {
    image: 'an image',
    file: 'a file',
    todo: 'a task',
    link: 'a link',
  },
  hasChips: {
    image: 'with an image',
    file: 'with a file',
    todo: 'with a task',
    link: 'with a link',
  },
  periodValues: {
    today: 'Today',
    week: 'Past week',
    month: 'Past month',
    year: 'Past year',
  },
  inNote: 'Find in note',
  counter: (index, total) => `${index} of ${total}`,
  replace: 'Replace',
  replaceAll: 'Replace all',
  replaced: (n) => `Replaced: ${n}`,
};

export const notePane: T['notePane'] = {
  title: 'Pick a note',
  subtitle: 'or start a new one',
};

export const archive: T['archive'] = {
  title: 'Archive',
  emptyTitle: 'The archive is empty',
};

export const trash: T['trash'] = {
  title: 'Trash',
  emptyTitle: 'The trash is empty',
  restore: 'Restore',
  purge: 'Empty the trash',
  purgeQuestion: 'Empty the trash? These notes will be gone for good.',
  purgeConfirm: 'Empty',
  ttlHint: (days) => `Notes are kept for ${days} days, then removed automatically`,
  deletedAt: (date) => `deleted ${date}`,
};

export const versions: T['versions'] = {
  title: 'Version history',
  listLabel: 'Versions',
  merged: 'merged automatically',
  original: 'original version',
  restore: 'Restore this version',
  restored: 'Version restored',
  counters: (added, removed) => `+${added} · \u2212${removed}`,
  empty: 'No history yet',
  source: (name) => `source: ${name}`,
};

export const sync: T['sync'] = {
  indicator: 'Sync status',
  panelTitle: 'Sync',
  lastSync: 'Last sync',
  never: 'not yet',
  notes: notesEn,
  syncNow: 'Sync now',
  reconnect: 'Needs connecting again',
};

export const debug: T['debug'] = {
  title: 'Debug menu',
  subtitle: 'The screen × state matrix: any of its cells can be reproduced',
  screen: 'Screen',
  state: 'State',
  backend: 'Sync backend',
  apply: 'Apply',
  reset: 'Back to normal',
  active: (screen, state) => `Showing: ${screen} · ${state}`,
  screens: {
    list: 'Note list',
    folder: 'Folder/tag',
    note: 'Editor',
    search: 'Search',
    library: 'Library',
    archive: 'Archive',
    trash: 'Trash',
    settingsSync: 'Settings · sync',
    backlinks: 'Backlinks',
  },
  states: {
    normal: 'Normal',
    empty: 'Empty',
    loading: 'Loading',
    offline: 'Offline',
    error: 'Error',
    locked: 'Locked',
  },
  backends: {
    none: 'no backend',
    local: 'Folder on this device',
    webdav: 'WebDAV',
    yandex: 'Yandex.Disk',
    pernoka: 'Pernoka Cloud',
  },
  notApplicable: 'This screen has no such state — this cell of the matrix is empty',
  backendUnused: 'No screen shows a forced backend',
};

export const months: T['months'] = [
  'JANUARY',
  'FEBRUARY',
  'MARCH',
  'APRIL',
  'MAY',
  'JUNE',
  'JULY',
  'AUGUST',
  'SEPTEMBER',
  'OCTOBER',
  'NOVEMBER',
  'DECEMBER',
];

const shortMonths = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const longMonths = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
];

export const dayMonth: T['dayMonth'] = (day, month) => `${day} ${monthAt(shortMonths, month)}`;

export const dayMonthYear: T['dayMonthYear'] = (day, month, year) =>
  `${day} ${monthAt(longMonths, month)} ${year}`;

export const relative: T['relative'] = {
  justNow: 'just now',
  minutesAgo: (n) => `${n} ${pluralEn(n, 'minute', 'minutes')} ago`,
  hoursAgo: (n) => `${n} ${pluralEn(n, 'hour', 'hours')} ago`,
  yesterday: 'yesterday',
};

export const units: T['units'] = {
  bytes: (value) => `${value} B`,
  kilobytes: (value) => `${value} KB`,
  megabytes: (value) => `${value} MB`,
  gigabytes: (value) => `${value} GB`,
};
