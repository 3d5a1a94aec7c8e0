import { EMAIL_PLACEHOLDER } from '../brand';
import { pluralEn } from '../plural';
import type { TitledText, UiTextTable } from '../types';

// English interface texts of the onboarding, sign-in, feedback, encryption and import screens.

type T = UiTextTable;

const notesEn = (n: number) => `${n} ${pluralEn(n, 'note', 'notes')}`;

const bulletDevices: TitledText = {
  title: 'The same notes everywhere',
  text: 'Sign in, and the Pernoka Cloud shows the same folder on Android, Windows and in the browser.',
};

export const onboarding: T['onboarding'] = {
  progressLabel: 'Onboarding step',
  step1: {
    title: 'A quiet room for your thoughts',
    subtitle: 'Notes are kept as plain files on your device. No cloud by default, no account, no prying eyes.',
    bullets: [
      {
        title: 'Plain .md files',
        text: 'They open in any editor. You can delete the app — the notes will stay.',
      },
      {
        title: 'Encryption for free',
        text: 'AES-256 on the device. Only you know the key.',
      },
      bulletDevices,
    ],
    bulletLinks: {
      title: 'Notes are linked',
      text: 'A link to another note goes right into the text. Every note shows which notes link to it.',
    },
    bulletDevices,
    start: 'Start',
    importLink: 'Move over from Bear, Obsidian or Notion',
  },
  step2: {
    title: 'Where will your notes live?',
    options: {
      local: {
        title: 'On this device',
        text: 'fully offline, no sign-up and no account',
      },
      own: {
        title: 'In a folder of your own',
        text: 'Yandex.Disk, Dropbox or a USB stick — any folder you choose',
      },
      cloud: {
        title: 'Pernoka Cloud',
        text: 'version history, instant sync between devices',
        badge: 'sign-in needed',
      },
    },
    footnote: 'You can change this at any time in settings',
    whereAndroid:
      'Your notes will be kept in the app folder on the phone as plain .md files. The cloud syncs this same folder rather than replacing it',
    whereWeb:
      'In the browser, notes are kept in its storage on this device. The cloud syncs them rather than replacing them',
    whereDesktop:
      'A folder picker opens next: your notes will be kept in that folder as plain .md files, visible to any other program. The cloud syncs this same folder rather than replacing it',
    pickFolder: 'Choose a folder',
    next: 'Next',
  },
  step3: {
    chip: 'Local mode is on — start writing',
    placeholder: 'Your first note. Write anything — it saves itself',
  },
  noFolder: {
    note: 'No folder chosen. Without one, notes are not saved to disk and are gone when the app closes.',
    goOn: 'Continue without a folder',
  },
  memoryVault: {
    banner: 'Notes are not saved to disk — they will be gone when the app closes',
    pickFolder: 'Choose a folder',
    moved: 'Notes moved to the chosen folder',
  },
};

export const signIn: T['signIn'] = {
  title: 'You only need an account for the cloud',
  gateTitle: 'Sign in to open your notes',
  consentByAction: 'By signing in, you accept the',
  andNotesTerms: 'and the',
  notesTermsLink: 'Special Terms for PERNOKA',
  privacyNotice: 'What happens to your data —',
  consentMarketing: 'I want to get emails about updates and offers',
  consentMarketingHint: 'Optional. You can withdraw it at any time in your account settings',
  consentAnalytics: 'Allow anonymous usage statistics',
  consentAnalyticsHint:
    'No note contents, titles or search queries — only the fact and the counts. You can withdraw it at any time in your account settings',
  termsLink: 'Terms of Use',
  privacyLink: 'Personal Data Processing Policy',
  subtitle: 'Local notes work without one',
  gateReason: 'In the browser your notes live in the cloud, so without an account there is nowhere to open them',
  tovelo: 'Sign in with TOVELO',
  yandex: 'Sign in with Yandex ID',
  yandexLogoAlt: 'Yandex',
  divider: 'or by email',
  emailLabel: 'Email',
  emailPlaceholder: EMAIL_PLACEHOLDER,
  sendLink: 'Get a sign-in link',
  promise: 'We will email you a link — one tap and you are signed in. No password to come up with',
  privacy: 'A note with a password is unreadable even to us — we technically cannot open it',
  sentTitle: (email) => `The email is on its way to ${email} · check your inbox`,
  recentTitle: (email) =>
    `An email to ${email} was already sent — open it on the device that asked for it`,
  resend: 'Send again',
  resendIn: (seconds) => `Send again in ${seconds}s`,
  expiredTitle: 'The sign-in link has expired',
  sendNew: 'Send a new one',
};

export const feedback: T['feedback'] = {
  open: 'Report a problem',
  title: 'Report a problem',
  intro: 'Write it as it happened, in your own words. People who build PERNOKA read this.',
  kindLabel: 'What kind of problem',
  kinds: {
    broken: 'Broken',
    brokenHint: 'Something that should work does not',
    awkward: 'Awkward',
    awkwardHint: 'It works, but gets in the way',
    'want-feature': 'Missing',
    'want-featureHint': 'What you need just is not there',
    other: 'Other',
    otherHint: 'Something else',
  },
  textLabel: 'What happened',
  textPlaceholder: 'For example: after I changed the folder, the list stayed empty',
  textRequired: 'Write at least a couple of words — otherwise we have nothing to work with',
  contactLabel: 'Email for a reply',
  contactHint: 'Optional. Without it we will read your report but cannot reply.',
  diagnosticsTitle: 'What will be sent',
  diagnosticsHint:
    'Not a single line from your notes — no text, no titles, no folder names. Only what is listed below; you can switch off any item.',
  diagnostics: {
    version: 'App version',
    platform: 'Platform',
    locale: 'Interface language',
    notes: 'Roughly how many notes',
    encryption: 'Whether encryption is on',
    errorCodes: 'Codes of recent failures',
    daysSinceInstall: 'Days since installation',
  },
  notesBuckets: {
    '<100': 'fewer than 100',
    '100-500': '100 to 500',
    '500+': 'more than 500',
  },
  on: 'yes',
  off: 'no',
  none: 'none',
  screenshotLabel: 'Attach a screenshot',
  screenshotWarning:
    'The screenshot may show the text of your notes. Look at it yourself before attaching it.',
  screenshotPick: 'Choose an image',
  screenshotAttached: 'Screenshot attached',
  screenshotRemove: 'Remove the screenshot',
  screenshotFailed: 'Could not read the image',
  submit: 'Send',
  sending: 'Sending',
  sentTitle: 'Thank you — we got it',
  sentHint: 'If you left an email, we will reply to it.',
  queuedTitle: 'We will send it once you are online',
  queuedHint: 'The report is saved on this device and will go out by itself. You can close the app.',
  refusedTitle: 'The service did not accept the report',
  refusedHint: 'It stays on this device and will not be sent again by itself. Try describing the problem differently.',
  done: 'Done',
  prompt: {
    error: 'Something went wrong. Tell us what it looked like?',
    sync_conflict: 'A note diverged on two devices. Tell us what happened?',
    slow_op: 'That took longer than usual. Tell us what it looked like?',
    menu: 'Report a problem?',
    action: 'Tell us',
    dismiss: 'Not now',
  },
};

export const crypto: T['crypto'] = {
  setupTitle: 'Encrypt the note',
  encryptTitle: 'Encrypt the note',
  reuseVaultPassword: 'With the vault password — the one you set the first time. No need to enter a new one',
  password: 'Password',
  passwordRepeat: 'Repeat the password',
  hint: 'Hint (optional)',
  mismatch: 'The passwords do not match',
  tooShort: 'At least 8 characters',
  biometricsToggle: 'Unlock with fingerprint',
  warning: 'Only you know the password. We cannot recover it — that is what the protection is.',
  encrypt: 'Encrypt',
  strengthLabel: 'Password strength',
  lockedVaultNote: 'The vault is locked. Enter the vault password — the one you set the first time',
  unlockAndEncrypt: 'Unlock and encrypt',
  cannotCheckPassword: 'There is nothing to check the password against: this folder has no encrypted notes yet',
  lockedTitle: 'The note is encrypted. Only you hold the key · AES-256',
  unlock: 'Unlock',
  hintShown: (hint) => `Hint: ${hint}`,
  forgotTitle: 'I forgot the password',
  forgotBody:
    'The password cannot be recovered — the key is derived from the password itself, and we do not have it. The note is intact, though: the file is in your folder and is going nowhere, and failed attempts erase nothing. Only the password opens it. If you cannot remember it, you can delete the note — the other notes will not be affected.',
  biometricsStale:
    'Your fingerprint no longer matches this vault — the link has been removed. Enter the password and turn biometrics on again in settings',
  useBiometrics: 'Use fingerprint',
  pinLabel: 'Password',
  biometricsTitle: 'Unlock with fingerprint',
  biometricsSubtitle: 'the key is kept in the secure module',
  usePassword: 'Enter the password',
  keyringToggle: 'Open with the key from the system keyring',
  useKeyring: 'Open with the keyring key',
  keyringTitle: 'Open with the keyring key',
  keyringSubtitle: 'the key is kept in the system keyring and handed out after you confirm',
  keyringStale:
    'The keyring key no longer matches this vault — the link has been removed. Enter the password and turn keyring unlock on again in settings',
  damaged: 'The note’s file is damaged or cannot be read — it is not the password. The attempt was not counted',
  decryptedChip: (minutes) => `Unlocked · closes in ${minutes} min`,
  closingSoon: 'Closes in 30 seconds',
  fileNote: (path) => `file on disk: ${path} · always encrypted`,
  tryLaterIn: (seconds) => `Try again in ${seconds}s`,
  removeTitle: 'Remove encryption',
  removeQuestion: 'The note will become a plain file on disk. Continue?',
  removeConfirm: 'Remove encryption',
  removeDone: 'Encryption removed · the note is a plain file again',
  autoLockLabel: 'Auto-lock',
  autoLockValues: {
    '1': 'after 1 minute',
    '5': 'after 5 minutes',
    '10': 'after 10 minutes',
    '30': 'after 30 minutes',
    never: 'until you quit the app',
  },
};

export const importer: T['importer'] = {
  title: 'Import notes',
  steps: ['Source', 'Files', 'Preview', 'Done'],
  sources: {
    obsidian: 'Obsidian — vault folder',
    bear: 'Bear — Markdown export',
    notion: 'Notion — zip export',
    evernote: 'Evernote — .enex file',
    folder: 'Just a folder with .md',
  },
  pick: 'Choose files',
  pickFolder: 'Choose a folder',
  pickHint:
    'Pick a folder for Obsidian and plain .md — that keeps the nesting. Bear, Notion and Evernote export an archive or a single file: pick it as a file, the archive is unpacked here',
  picked: (n) => `Files chosen: ${n}`,
  preview: (notes, files, folders) =>
    `Found: ${notesEn(notes)}, ${files} ${pluralEn(files, 'attachment', 'attachments')}, ${folders} ${pluralEn(folders, 'folder', 'folders')}`,
  target: 'Where to put them',
  targetRoot: 'To the root',
  start: 'Import',
  running: 'Importing',
  cancel: 'Cancel the import',
  neverOverwrites: 'Import never overwrites existing notes',
  done: (n) => `Imported ${notesEn(n)}`,
  showSkipped: 'Show skipped',
  progress: (done, total) => `${done} of ${total} ${total === 1 ? 'file' : 'files'}`,
  needsVault: 'The notes need a folder: once you press Import, choose where to keep them',
};
