import { errorTextsFor, stringsFor, uiTableFor } from '../../src/i18n';
import { countTexts } from './tree';

// The expected number of texts per group, plus the deliberate additions below. A screen text that
// was missed (or one added by accident) changes a count and fails here.
const additions = {
  // step2.options.cloud.badge: the cloud option's "нужен вход", beside the stated 30; noFolder (2) and
  // memoryVault (3): the folder step after a cancelled dialog and the notice of a vault in memory
  'onboarding': 6,
  // prefsUnreadable: a failed preference read at boot; exportFailed: a failed export's toast;
  // targetLooksIncomplete: a sync target missing most of what was synchronised, nothing removed;
  // signInFailed, signInUnreachable: a failed sign-in in its own words, not as a failed sync;
  // syncFolderUnavailable: the sync copy's folder that cannot be listed stops the run;
  // importFailed, importTooLarge: an import's own failure, a file of a picked folder too large to read;
  // importFolderUnreadable: a folder inside a picked folder that cannot be read
  'errors': 9,
  'storage': 1, // writeFailed: the write-failure text that replaces a read message
  // openRefused, folderRefused, linkRefused: a file type not opened, a custom folder refused, a link of a kind never opened
  'attachments': 3,
  // folder create / rename / move / delete and tag rename failures; openFileNotNote: a file opened from the system that is not a note;
  // noteRenameFailed: a note whose file could not take its title's name
  'library': 7,
  'importer': 2, // progress: the running import's count of files; needsVault: a preview before any vault is open
  // the keyring's words for the switch, button, sheet title and subtitle and stale notice (5), where the
  // host confirms from the desktop keyring rather than with biometrics; damaged: a note's file that does not open
  'crypto': 6,
  // transfer.saved: the toast that names an exported file once it is written; sync.askCloud: a signed-in
  // user who never chose a sync target is asked before the cloud is attached; security.keyringPasswordHint,
  // keyringUnverifiable, keyringFailed: the unlock switch's texts where the key is kept in the desktop
  // keyring; security.changeWriteFailed: a password change whose notes could not be re-sealed;
  // sync.copyOverlapsVault, sync.webdavAddressInvalid: a copy folder inside or around the vault, a WebDAV address not https;
  // storage.orphansEncrypted: beside the unused-attachments count, that encrypted notes were not searched;
  // sync.statusReconnect, reconnectBadge, reconnectFolder, reconnectWebdav: a folder or WebDAV target
  // chosen before a restart waits to be connected again; editor.modeHintPro: the professional mode's own hint
  'settings': 14,
  'feedback': 2, // refusedTitle, refusedHint: the done view of a report the service refused
  'debug': 1, // backendUnused: why the panel's sync-backend choice is not offered
  'sync': 1, // reconnect: the indicator's label while the chosen target waits to be connected again
} as Record<string, number>;
// The error table takes its additions from the same list, but its "sync" group is its own: the
// indicator's addition above belongs to the UI table's "sync".
const errorAdditions: Record<string, number> = { ...additions, sync: 0 };

const uiGroups: [string, number][] = [
  ['app', 16],
  ['onboarding', 30],
  ['signIn', 29],
  ['list', 30],
  ['note', 29],
  ['window', 4],
  ['attachments', 32],
  ['feedback', 51],
  ['quickNote', 12],
  ['help', 108],
  ['library', 27],
  ['search', 28],
  ['notePane', 2],
  ['archive', 2],
  ['trash', 8],
  ['crypto', 40],
  ['settings', 178],
  ['importer', 23],
  ['versions', 9],
  ['palette', 9],
  ['commands', 33],
  ['share', 7],
  ['sync', 6],
  ['debug', 29],
  ['months', 12],
  ['dayMonth', 1], // a function
  ['dayMonthYear', 1], // a function
  ['relative', 4],
  ['units', 4],
];

const errorGroups: [string, number][] = [
  ['errors', 31],
  ['actions', 5],
  ['notes', 4],
  ['empty', 6],
  ['sync', 4],
  ['storage', 12],
];

describe.each(['ru', 'en'] as const)('counts, %s', (locale) => {
  it('the UI table has the 29 groups in order, each with its count of texts', () => {
    const table = uiTableFor(locale) as unknown as Record<string, unknown>;
    expect(Object.keys(table)).toEqual(uiGroups.map(([group]) => group));
    const counts = uiGroups.map(([group]) => [group, countTexts(table[group])]);
    expect(counts).toEqual(uiGroups.map(([group, n]) => [group, n + (additions[group] ?? 0)]));
  });

  it('the error table has its six groups, 62 texts plus the additions', () => {
    const table = errorTextsFor(locale) as unknown as Record<string, unknown>;
    expect(Object.keys(table)).toEqual(errorGroups.map(([group]) => group));
    const counts = errorGroups.map(([group]) => [group, countTexts(table[group])]);
    expect(counts).toEqual(errorGroups.map(([group, n]) => [group, n + (errorAdditions[group] ?? 0)]));
    expect(errorGroups.reduce((sum, [, n]) => sum + n, 0)).toBe(62);
  });

  it('stringsFor carries five error groups, the sync states as syncState', () => {
    const strings = stringsFor(locale);
    const errors = errorTextsFor(locale);
    expect(Object.keys(strings)).toEqual([...uiGroups.map(([group]) => group), 'errors', 'actions', 'notes', 'empty', 'syncState']);
    expect(strings.errors).toBe(errors.errors);
    expect(strings.actions).toBe(errors.actions);
    expect(strings.notes).toBe(errors.notes);
    expect(strings.empty).toBe(errors.empty);
    expect(strings.syncState).toBe(errors.sync);
    expect(strings.sync).toBe(uiTableFor(locale).sync);
    expect('storage' in strings).toBe(false);
  });
});
