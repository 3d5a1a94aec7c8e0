import { LICENSE_ITEMS, PRODUCT_SITE_URL } from '../brand';
import { pluralEn } from '../plural';
import type { UiTextTable } from '../types';

// English texts of the settings screen, group `settings`.

const notesEn = (n: number) => `${n} ${pluralEn(n, 'note', 'notes')}`;

/** Joins the parts that are present with " · ". */
const joinParts = (parts: readonly (string | null | undefined)[]) =>
  parts.filter((p): p is string => p != null && p !== '').join(' · ');

export const settings: UiTextTable['settings'] = {
  title: 'Settings',
  nav: 'Settings sections',
  sections: {
    appearance: 'Appearance',
    editor: 'Editor',
    attachments: 'Attachments',
    sync: 'Storage and sync',
    security: 'Security',
    transfer: 'Export and import',
    storage: 'Storage',
    account: 'Account',
    about: 'About',
  },
  appearance: {
    previewTitle: 'How it looks',
    previewBody:
      'Calm text without needless glitter. Here you can see the size, the line spacing and the column width — everything changes at once.',
    theme: 'Theme',
    themes: {
      system: 'System',
      paper: 'Paper',
      graphite: 'Graphite',
      ink: 'Ink',
    },
    accent: 'Accent',
    accents: {
      garnet: 'Garnet',
      blueberry: 'Blueberry',
      slate: 'Slate',
    },
    fontSize: 'Text size',
    fontSizeSmall: 'A',
    fontSizeLarge: 'A',
    lineHeight: 'Line spacing',
    lineHeightValues: {
      '1.45': 'Tight',
      '1.65': 'Normal',
      '1.85': 'Roomy',
    },
    columnWidth: 'Column width',
    columnWidthValues: {
      '640': '640',
      '720': '720',
      full: 'Full width',
    },
    margins: 'Side margins',
    marginsValues: {
      wide: 'Wide',
      medium: 'Medium',
      narrow: 'Narrow',
    },
    marginsHint:
      'How much space stays empty at the edges. On a small screen, wide margins take about a third of the width away from the text.',
    typeface: 'Font',
    typefaceValues: {
      sans: 'Geist',
      serif: 'Serif',
    },
    compact: 'Compact mode',
    subfolderNotes: 'Notes in a folder',
    subfolderNotesValues: {
      own: 'This folder only',
      nested: 'Including subfolders',
    },
    subfolderNotesHint:
      'With “this folder only”, an open folder shows its own contents, as a file manager does. With “including subfolders”, notes from subfolders show too, each labeled with the folder it comes from.',
    searchMode: 'Search: what matters more',
    searchModeValues: {
      speed: 'Search speed',
      memory: 'Less memory',
    },
    searchModeHint:
      'For fast search the app keeps a second, prepared copy of the notes’ text in memory. For a vault of thousands of notes that is tens of megabytes. With “less memory” there is no copy — search works it out on the fly and so answers more slowly.',
  },
  editor: {
    mode: 'Editor mode',
    modeValues: {
      simple: 'Simple',
      pro: 'Professional',
    },
    modeHint: 'In simple mode the Markdown markup is hidden: format with the panel or keyboard shortcuts',
    typewriter: 'Keep the line centered (typewriter)',
    moveDone: 'Move completed items down',
    spellcheck: 'Check spelling',
    listMarker: 'List marker',
    listMarkColor: 'Marker and number color',
    listMarkColors: {
      muted: 'Muted',
      text: 'Like the text',
      accent: 'Accent',
    },
    listIndent: 'List indent',
    listIndents: {
      none: 'None',
      normal: 'Normal',
      wide: 'Wide',
    },
    panelPlacement: 'Formatting panel',
    panelPlacements: {
      bottom: 'Bottom center',
      top: 'Top, under the header',
      floating: 'Floating',
    },
    panelPlacementHint:
      'You can drag the floating panel by the handle on its left — it stays by the edge where you put it',
    panelMove: 'Move the panel',
  },
  sync: {
    statusSynced: 'Synced',
    statusLocalOnly: 'Sync is not set up',
    statusPending: (n) => `${n} ${pluralEn(n, 'change', 'changes')} waiting to be sent`,
    statusLine: (state, n, last) => joinParts([state, notesEn(n), last]),
    syncNow: 'Sync now',
    backends: 'Where notes live',
    whereHint:
      'There is one place: notes are either on this device only, or also in one storage you choose. Whatever you choose, what has built up here goes there, and everything already there comes here. Nothing is deleted: if a note exists in both places and differs, both versions are kept',
    firstSyncSummary: (up, down, both) =>
      joinParts([`Uploaded ${up}`, `received ${down}`, both > 0 ? `both versions kept: ${both}` : null]),
    modeLocalOnly: 'This device only',
    modeLocalOnlyHint: 'No sync. Notes stay in the folder and go nowhere',
    modeCopy: 'A copy in another folder',
    modeCopyHint: 'For example, in the Yandex.Disk client’s folder: the client does the syncing, free and bypassing our cloud',
    current: 'current',
    choose: 'Choose',
    connected: 'Connected',
    connect: 'Connect',
    disconnect: 'Disconnect',
    webdavCard: 'WebDAV',
    webdavHint: 'Any server: Nextcloud, ownCloud, your own',
    webdavUrl: 'Server address',
    webdavUser: 'Login',
    webdavPassword: 'Password',
    yandex: 'Yandex.Disk',
    yandexToken: 'Disk access token',
    yandexHint: 'Access to the Disk is granted separately from signing in to your account',
    cloud: 'Pernoka Cloud',
    cloudUnavailableBadge: 'unavailable',
    cloudUnavailableHint: 'Pernoka Cloud is not available here yet — your notes stay on this device',
    localFolder: 'Folder on this device',
    askCloud: 'You are signed in to the cloud. Sync your notes with it?',
    conflictsMonth: (n) => `Conflicts this month: ${n} — merged automatically, both versions are in history`,
    historyLink: 'History',
  },
  about: {
    product: 'App',
    productName: 'PERNOKA',
    publisher: 'Publisher',
    publisherName: 'TOVELO',
    version: 'Version',
    build: 'Build',
    legal: 'Legal documents',
    legalTerms: 'Terms of Use',
    legalNotes: 'Special Terms for PERNOKA',
    legalPrivacy: 'Personal Data Processing Policy',
    legalMarketing: 'Consent to marketing',
    licenses: 'Free and open-source components the app is built from:',
    licenseItems: LICENSE_ITEMS,
    site: 'App website',
    siteUrl: PRODUCT_SITE_URL,
  },
  security: {
    soon: 'SOON',
    soonTitle: 'This section opens soon',
    soonNote:
      'The vault password, biometrics and auto-lock will move here together with the new protection — with modern biometrics and Yandex Key. For now, you turn on a note’s encryption from that note’s own menu, and the password is asked for when the note opens.',
    encryptDefault: 'Encrypt new notes',
    encryptDefaultHint: 'While the vault is open. After auto-lock — as usual',
    encryptDefaultNoPassword: 'Encrypt any note first — that creates the vault password',
    biometrics: 'Unlock with biometrics',
    biometricsPassword: 'Vault password',
    biometricsPasswordHint: 'Needed to put the key into the secure module. Enter it — then the switch turns on',
    biometricsUnverifiable:
      'There is nothing to check the password against yet: encrypt any note or unlock an existing one — then turn biometrics on again',
    biometricsFailed: 'The system did not grant access to the secure module. Biometrics are not on',
    keyringPasswordHint: 'Needed to put the key into the system keyring. Enter it — then the switch turns on',
    keyringUnverifiable:
      'There is nothing to check the password against yet: encrypt any note or unlock an existing one — then turn the keyring unlock on again',
    keyringFailed: 'The system did not grant access to the keyring. Keyring unlock is not on',
    secureScreen: 'Hide notes from screenshots and screen recordings',
    changePassword: 'Change password',
    changeTitle: 'Change the vault password',
    currentPassword: 'Current password',
    newPassword: 'New password',
    changeNote: 'Notes will be re-encrypted with the new password. This is the only place where it changes',
    changeUnverifiable:
      'There is nothing to check the current password against: the vault has no encrypted notes and no check record. Unlock any note — and try again',
    changeWriteFailed: 'Could not write the re-encrypted notes — the password is unchanged, notes open with the old one',
    changeDone: (n) => `Password changed · ${n} note(s) re-encrypted`,
    changePartial: (names) =>
      `Could not re-encrypt: ${names.join(' · ')} — they still open with the old password`,
  },
  transfer: {
    importTitle: 'Import',
    importButton: 'Import notes',
    exportTitle: 'Export',
    exportAll: 'Export everything to zip',
    exportNote: 'Current note',
    formats: {
      md: 'Markdown',
      pdf: 'PDF',
      html: 'HTML',
      docx: 'DOCX',
      zip: 'ZIP',
    },
    shareTitle: 'How to share a note',
    shareValues: {
      markdown: 'Markdown',
      plain: 'Plain text',
    },
    shareHint: 'This is the form in which a note goes to other apps through Share',
    saved: (name) => `Saved: ${name}`,
  },
  storage: {
    pathLabel: 'Notes folder',
    sizeLabel: 'Size',
    filesLabel: 'Files',
    openFolder: 'Open folder',
    changeFolder: 'Change folder',
    changeFolderHint: 'Notes are not moved automatically — copy them yourself',
    findOrphans: 'Find unused attachments',
    orphansFound: (n) => `Unused attachments: ${n}`,
    rebuild: 'Rebuild index',
    rebuildHint: 'Safe: the index is derived from the files',
  },
  account: {
    noAccount: 'You do not need an account to work locally',
    signIn: 'Sign in',
    signOut: 'Sign out',
    signOutQuestion: 'Sign out of your account? Local notes will stay on the device.',
    signOutConfirm: 'Sign out',
    deleteAccount: 'Delete account',
    deleteAccountHint:
      'An administrator deletes the account. An email with a ready-made request will open: send it from this account’s address, otherwise the administrator will ask you to confirm that the account is yours. Notes on the device will stay.',
    deleteAccountSubject: 'Delete my PERNOKA account',
    deleteAccountBody: 'Please delete my PERNOKA account: {email}',
  },
  reset: 'Reset settings',
  resetQuestion: 'Return all settings to their defaults? Your notes stay as they are.',
  resetConfirm: 'Reset',
  debugMenu: 'Debug menu',
};
