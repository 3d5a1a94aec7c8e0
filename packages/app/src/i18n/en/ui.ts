import type { UiTextTable } from '../types';
import * as editor from './editor';
import * as screens from './screens';
import { settings } from './settings';
import * as shell from './shell';

/** The interface table, English: the 29 groups in their order. */
export const enUi: UiTextTable = {
  app: shell.app,
  onboarding: screens.onboarding,
  signIn: screens.signIn,
  list: shell.list,
  note: editor.note,
  window: shell.window,
  attachments: shell.attachments,
  feedback: screens.feedback,
  quickNote: editor.quickNote,
  help: editor.help,
  library: shell.library,
  search: shell.search,
  notePane: shell.notePane,
  archive: shell.archive,
  trash: shell.trash,
  crypto: screens.crypto,
  settings,
  importer: screens.importer,
  versions: shell.versions,
  palette: editor.palette,
  commands: editor.commands,
  share: editor.share,
  sync: shell.sync,
  debug: shell.debug,
  months: shell.months,
  dayMonth: shell.dayMonth,
  dayMonthYear: shell.dayMonthYear,
  relative: shell.relative,
  units: shell.units,
};
