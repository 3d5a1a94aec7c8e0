import type { CountText, HelpHotkeyGroup, HelpPair, TitledText, Tuple3, Tuple4, Tuple12, Tuple17 } from './common';
import type { ActionGroup, EmptyGroup, ErrorGroup, GeneratedNoteGroup, SyncStateGroup } from './errors';
import type { SettingsGroup } from './settings';

// ---------------------------------------------------------------------------------------------------------
// Interface table: 29 groups.
// ---------------------------------------------------------------------------------------------------------

export interface AppGroup {
  readonly wordmark: string;
  readonly back: string;
  readonly close: string;
  readonly cancel: string;
  readonly more: string;
  readonly menu: string;
  readonly done: string;
  readonly continue: string;
  readonly skip: string;
  readonly loading: string;
  readonly untitled: string;
  readonly resizeLibrary: string;
  readonly resizeList: string;
  readonly crashed: string;
  readonly crashedHint: string;
  readonly crashedRetry: string;
}

export interface OnboardingGroup {
  readonly progressLabel: string;
  readonly step1: {
    readonly title: string;
    readonly subtitle: string;
    /** Files, encryption, devices: the screen shows [0], then [1] or `bulletLinks`, then `bulletDevices`. */
    readonly bullets: Tuple3<TitledText>;
    readonly bulletLinks: TitledText;
    readonly bulletDevices: TitledText;
    readonly start: string;
    readonly importLink: string;
  };
  readonly step2: {
    readonly title: string;
    readonly options: {
      readonly local: TitledText;
      readonly own: TitledText;
      /** `badge`: the "sign-in needed" mark of the cloud option. */
      readonly cloud: TitledText & { readonly badge: string };
    };
    readonly footnote: string;
    readonly whereAndroid: string;
    readonly whereWeb: string;
    readonly whereDesktop: string;
    readonly pickFolder: string;
    readonly next: string;
  };
  readonly step3: {
    readonly chip: string;
    readonly placeholder: string;
  };
  /** The folder step after the folder dialog was cancelled. */
  readonly noFolder: {
    readonly note: string;
    readonly goOn: string;
  };
  /** The banner shown on every screen while the notes live only in memory. */
  readonly memoryVault: {
    readonly banner: string;
    readonly pickFolder: string;
    readonly moved: string;
  };
}

export interface SignInGroup {
  readonly title: string;
  readonly gateTitle: string;
  readonly consentByAction: string;
  readonly andNotesTerms: string;
  readonly notesTermsLink: string;
  readonly privacyNotice: string;
  readonly consentMarketing: string;
  readonly consentMarketingHint: string;
  readonly consentAnalytics: string;
  readonly consentAnalyticsHint: string;
  readonly termsLink: string;
  readonly privacyLink: string;
  readonly subtitle: string;
  readonly gateReason: string;
  readonly tovelo: string;
  readonly yandex: string;
  readonly yandexLogoAlt: string;
  readonly divider: string;
  readonly emailLabel: string;
  readonly emailPlaceholder: string;
  readonly sendLink: string;
  readonly promise: string;
  readonly privacy: string;
  readonly sentTitle: (email: string) => string;
  readonly recentTitle: (email: string) => string;
  readonly resend: string;
  readonly resendIn: (seconds: number) => string;
  readonly expiredTitle: string;
  readonly sendNew: string;
}

export interface ListGroup {
  readonly title: string;
  readonly openLibrary: string;
  readonly pinnedSection: string;
  readonly newNote: string;
  readonly searchPlaceholder: string;
  readonly searchHotkey: string;
  readonly listLabel: string;
  readonly encrypted: string;
  readonly pin: string;
  readonly unpin: string;
  readonly archive: string;
  readonly unarchive: string;
  readonly duplicate: string;
  readonly move: string;
  readonly encrypt: string;
  readonly exportNote: string;
  readonly delete: string;
  readonly emptyTitle: string;
  readonly emptyText: string;
  readonly emptyFolderTitle: string;
  readonly sortMenu: string;
  readonly sort: {
    readonly updated: string;
    readonly created: string;
    readonly title: string;
    readonly manual: string;
  };
  readonly words: CountText;
  readonly markPinned: string;
  readonly markAttachment: string;
  readonly markEncrypted: string;
  readonly lockedPlaceholder: string;
}

export interface NoteGroup {
  readonly info: string;
  readonly raw: string;
  readonly modeSimple: string;
  readonly modePro: string;
  readonly markupShow: string;
  readonly markupHide: string;
  readonly focus: string;
  readonly focusHint: string;
  readonly lockNow: string;
  readonly share: string;
  readonly shareCopied: string;
  /** The short text when the detail is empty or absent. */
  readonly shareFailed: (detail?: string | null) => string;
  readonly backlinksTitle: CountText;
  readonly statusChanged: string;
  readonly statusAutosave: string;
  readonly statusWords: CountText;
  readonly titlePlaceholder: string;
  readonly placeholder: string;
  readonly infoPanel: {
    readonly title: string;
    readonly created: string;
    readonly updated: string;
    readonly stats: string;
    readonly chars: CountText;
    readonly readingTime: (minutes: number) => string;
    readonly attachments: string;
    readonly backlinks: string;
    readonly actions: string;
    readonly path: string;
    readonly pathCopied: string;
  };
}

export interface WindowGroup {
  readonly minimize: string;
  readonly maximize: string;
  readonly restore: string;
  readonly close: string;
}

export interface AttachmentsGroup {
  readonly title: string;
  readonly narrower: string;
  readonly wider: string;
  readonly sizeReset: string;
  readonly crop: string;
  readonly cropApply: string;
  readonly cropFailed: string;
  readonly folder: string;
  readonly placement: {
    readonly shared: string;
    readonly beside: string;
    readonly custom: string;
  };
  readonly besideHint: string;
  readonly customLabel: string;
  readonly customHint: string;
  readonly naming: string;
  readonly namingValues: {
    readonly hash: string;
    readonly original: string;
    readonly 'date-original': string;
  };
  readonly largeImages: string;
  readonly largeImageValues: {
    readonly original: string;
    readonly downscale: string;
  };
  readonly largeImagesHint: string;
  readonly actualPath: string;
  readonly findOrphans: string;
  readonly sharedHint: string;
  readonly systemFolders: string;
  readonly systemFolderValues: {
    readonly show: string;
    readonly hide: string;
  };
  readonly systemFoldersHint: string;
  readonly emptyFolder: string;
  readonly systemFolderNote: string;
  readonly openFailed: string;
  /** A file of a type that is not opened with the system's handler (programs, scripts, desktop entries). */
  readonly openRefused: string;
  /** A link in a note whose kind is never opened (a scheme other than a web or mail address, a path outside the vault). */
  readonly linkRefused: string;
  /** A custom attachment folder outside the vault or inside its service folder. */
  readonly folderRefused: string;
}

export interface FeedbackGroup {
  readonly open: string;
  readonly title: string;
  readonly intro: string;
  readonly kindLabel: string;
  readonly kinds: {
    readonly broken: string;
    readonly brokenHint: string;
    readonly awkward: string;
    readonly awkwardHint: string;
    readonly 'want-feature': string;
    readonly 'want-featureHint': string;
    readonly other: string;
    readonly otherHint: string;
  };
  readonly textLabel: string;
  readonly textPlaceholder: string;
  readonly textRequired: string;
  readonly contactLabel: string;
  readonly contactHint: string;
  readonly diagnosticsTitle: string;
  readonly diagnosticsHint: string;
  readonly diagnostics: {
    readonly version: string;
    readonly platform: string;
    readonly locale: string;
    readonly notes: string;
    readonly encryption: string;
    readonly errorCodes: string;
    readonly daysSinceInstall: string;
  };
  readonly notesBuckets: {
    readonly '<100': string;
    readonly '100-500': string;
    readonly '500+': string;
  };
  readonly on: string;
  readonly off: string;
  readonly none: string;
  readonly screenshotLabel: string;
  readonly screenshotWarning: string;
  readonly screenshotPick: string;
  readonly screenshotAttached: string;
  readonly screenshotRemove: string;
  readonly screenshotFailed: string;
  readonly submit: string;
  readonly sending: string;
  readonly sentTitle: string;
  readonly sentHint: string;
  readonly queuedTitle: string;
  readonly queuedHint: string;
  readonly refusedTitle: string;
  readonly refusedHint: string;
  readonly done: string;
  readonly prompt: {
    readonly error: string;
    readonly sync_conflict: string;
    readonly slow_op: string;
    readonly menu: string;
    readonly action: string;
    readonly dismiss: string;
  };
}

export interface QuickNoteGroup {
  readonly title: string;
  readonly open: string;
  readonly placeholder: string;
  readonly fieldLabel: string;
  readonly folderLabel: string;
  readonly rootFolder: string;
  readonly attach: string;
  readonly voice: string;
  readonly save: string;
  readonly saving: string;
  readonly saved: string;
  readonly open2: string;
}

export interface HelpGroup {
  readonly title: string;
  readonly open: string;
  /** Text, lists and tasks, links and lines, notes and window. Keys are the same texts in every locale. */
  readonly hotkeyGroups: Tuple4<HelpHotkeyGroup>;
  readonly markdownTitle: string;
  readonly markdownIntro: string;
  readonly markdown: Tuple17<HelpPair>;
  readonly updatesTitle: string;
  readonly updates: Tuple4<string>;
  readonly footer: string;
}

export interface LibraryGroup {
  readonly label: string;
  readonly all: string;
  readonly pinned: string;
  readonly folders: string;
  readonly tags: string;
  readonly archive: string;
  readonly trash: string;
  readonly emptyFolders: string;
  readonly newSubfolder: string;
  readonly rename: string;
  readonly deleteFolder: string;
  readonly deleteFolderQuestion: (name: string, n: number) => string;
  readonly deleteFolderOnly: string;
  readonly deleteFolderWithNotes: string;
  readonly folderTrashed: CountText;
  readonly newFolder: string;
  readonly folderNamePrompt: string;
  readonly folderNameHint: string;
  readonly create: string;
  readonly moveFolder: string;
  readonly moveFolderTitle: string;
  readonly moveToRoot: string;
  readonly currentLocationSuffix: string;
  readonly openFileFolderTitle: (name: string) => string;
  readonly openFileUnavailable: string;
  readonly openFileNotNote: (name: string) => string;
  readonly droppedImported: CountText;
  readonly droppedNotNotes: string;
  readonly folderCreateFailed: string;
  readonly folderRenameFailed: string;
  /** An automatic rename of a note's file after its title failed; the note stays under its old name. */
  readonly noteRenameFailed: (name: string, reason: string) => string;
  readonly folderMoveFailed: string;
  readonly folderDeleteFailed: string;
  readonly tagRenameFailed: string;
}

export interface SearchGroup {
  readonly title: string;
  readonly placeholder: string;
  readonly recent: string;
  readonly lastOpened: string;
  readonly emptyTitle: string;
  readonly hint: string;
  readonly emptyHintPrefix: string;
  readonly filters: {
    readonly tag: string;
    readonly folder: string;
    readonly period: string;
    readonly has: string;
  };
  readonly hasValues: SearchContentTexts;
  readonly hasChips: SearchContentTexts;
  readonly periodValues: {
    readonly today: string;
    readonly week: string;
    readonly month: string;
    readonly year: string;
  };
  readonly inNote: string;
  readonly counter: (index: number, total: number) => string;
  readonly replace: string;
  readonly replaceAll: string;
  readonly replaced: CountText;
}

export interface SearchContentTexts {
  readonly image: string;
  readonly file: string;
  readonly todo: string;
  readonly link: string;
}

export interface NotePaneGroup {
  readonly title: string;
  readonly subtitle: string;
}

export interface ArchiveGroup {
  readonly title: string;
  readonly emptyTitle: string;
}

export interface TrashGroup {
  readonly title: string;
  readonly emptyTitle: string;
  readonly restore: string;
  readonly purge: string;
  readonly purgeQuestion: string;
  readonly purgeConfirm: string;
  readonly ttlHint: (days: number) => string;
  readonly deletedAt: (date: string) => string;
}

export interface CryptoGroup {
  readonly setupTitle: string;
  readonly encryptTitle: string;
  readonly reuseVaultPassword: string;
  readonly password: string;
  readonly passwordRepeat: string;
  readonly hint: string;
  readonly mismatch: string;
  readonly tooShort: string;
  readonly biometricsToggle: string;
  readonly warning: string;
  readonly encrypt: string;
  readonly strengthLabel: string;
  readonly lockedVaultNote: string;
  readonly unlockAndEncrypt: string;
  readonly cannotCheckPassword: string;
  readonly lockedTitle: string;
  readonly unlock: string;
  readonly hintShown: (hint: string) => string;
  readonly forgotTitle: string;
  readonly forgotBody: string;
  readonly biometricsStale: string;
  readonly useBiometrics: string;
  readonly pinLabel: string;
  readonly biometricsTitle: string;
  readonly biometricsSubtitle: string;
  readonly usePassword: string;
  /** The texts of Windows Hello's switch, button, sheet and stale notice where the host confirms from the desktop keyring. */
  readonly keyringToggle: string;
  readonly useKeyring: string;
  readonly keyringTitle: string;
  readonly keyringSubtitle: string;
  readonly keyringStale: string;
  /** A note whose file is no readable container, or that its vault's own password does not open. */
  readonly damaged: string;
  readonly decryptedChip: (minutes: number) => string;
  readonly closingSoon: string;
  readonly fileNote: (path: string) => string;
  readonly tryLaterIn: (seconds: number) => string;
  readonly removeTitle: string;
  readonly removeQuestion: string;
  readonly removeConfirm: string;
  readonly removeDone: string;
  readonly autoLockLabel: string;
  readonly autoLockValues: {
    readonly '1': string;
    readonly '5': string;
    readonly '10': string;
    readonly '30': string;
    readonly never: string;
  };
}

export interface ImporterGroup {
  readonly title: string;
  readonly steps: Tuple4<string>;
  readonly sources: {
    readonly obsidian: string;
    readonly bear: string;
    readonly notion: string;
    readonly evernote: string;
    readonly folder: string;
  };
  readonly pick: string;
  readonly pickFolder: string;
  readonly pickHint: string;
  readonly picked: CountText;
  readonly preview: (notes: number, attachments: number, folders: number) => string;
  readonly target: string;
  readonly targetRoot: string;
  readonly start: string;
  readonly running: string;
  readonly cancel: string;
  readonly neverOverwrites: string;
  readonly done: CountText;
  readonly showSkipped: string;
  /** The files of the running import written so far, of all. */
  readonly progress: (done: number, total: number) => string;
  /** Said on the preview while no vault is open: starting asks for its folder first. */
  readonly needsVault: string;
}

export interface VersionsGroup {
  readonly title: string;
  readonly listLabel: string;
  readonly merged: string;
  readonly original: string;
  readonly restore: string;
  readonly restored: string;
  readonly counters: (added: number, removed: number) => string;
  readonly empty: string;
  readonly source: (name: string) => string;
}

export interface PaletteGroup {
  readonly label: string;
  readonly placeholder: string;
  readonly groups: {
    readonly commands: string;
    readonly notes: string;
    readonly folders: string;
    readonly tags: string;
    readonly settings: string;
  };
  readonly footer: string;
  readonly empty: string;
}

export interface CommandsGroup {
  readonly newNote: string;
  readonly newNoteHere: string;
  readonly palette: string;
  readonly focusMode: string;
  readonly findInNote: string;
  readonly replaceInNote: string;
  readonly globalSearch: string;
  readonly toggleRaw: string;
  readonly toggleLibrary: string;
  readonly bold: string;
  readonly italic: string;
  readonly highlight: string;
  readonly strike: string;
  readonly underline: string;
  readonly heading: (level: number) => string;
  readonly paragraph: string;
  readonly bulletList: string;
  readonly orderedList: string;
  readonly checkbox: string;
  readonly quote: string;
  readonly codeBlock: string;
  readonly link: string;
  readonly wikiLink: string;
  readonly duplicateLine: string;
  readonly moveLine: string;
  readonly moveLineUp: string;
  readonly moveLineDown: string;
  readonly pastePlain: string;
  readonly toggleTask: string;
  readonly settings: string;
  readonly exportNote: string;
  readonly togglePin: string;
  readonly quickNote: string;
}

export interface ShareGroup {
  readonly title: string;
  readonly newNote: string;
  readonly existing: string;
  readonly folder: string;
  readonly add: string;
  readonly added: (name: string) => string;
  readonly open: string;
}

export interface SyncIndicatorGroup {
  readonly indicator: string;
  readonly panelTitle: string;
  readonly lastSync: string;
  readonly never: string;
  readonly notes: CountText;
  readonly syncNow: string;
  /** The chosen folder or WebDAV target waits to be connected again after a restart. */
  readonly reconnect: string;
}

export interface DebugGroup {
  readonly title: string;
  readonly subtitle: string;
  readonly screen: string;
  readonly state: string;
  readonly backend: string;
  readonly apply: string;
  readonly reset: string;
  readonly active: (screen: string, state: string) => string;
  readonly screens: {
    readonly list: string;
    readonly folder: string;
    readonly note: string;
    readonly search: string;
    readonly library: string;
    readonly archive: string;
    readonly trash: string;
    readonly settingsSync: string;
    readonly backlinks: string;
  };
  readonly states: {
    readonly normal: string;
    readonly empty: string;
    readonly loading: string;
    readonly offline: string;
    readonly error: string;
    readonly locked: string;
  };
  readonly backends: {
    readonly none: string;
    readonly local: string;
    readonly webdav: string;
    readonly yandex: string;
    readonly pernoka: string;
  };
  readonly notApplicable: string;
  /** Why the sync-backend choice is not offered: no screen shows a forced backend. */
  readonly backendUnused: string;
}

export interface RelativeGroup {
  readonly justNow: string;
  readonly minutesAgo: CountText;
  readonly hoursAgo: CountText;
  readonly yesterday: string;
}

export interface UnitsGroup {
  readonly bytes: (value: number) => string;
  readonly kilobytes: (value: number) => string;
  readonly megabytes: (value: number) => string;
  readonly gigabytes: (value: number) => string;
}

/** The interface table of one locale: 29 groups, in this order. */
export interface UiTextTable {
  readonly app: AppGroup;
  readonly onboarding: OnboardingGroup;
  readonly signIn: SignInGroup;
  readonly list: ListGroup;
  readonly note: NoteGroup;
  readonly window: WindowGroup;
  readonly attachments: AttachmentsGroup;
  readonly feedback: FeedbackGroup;
  readonly quickNote: QuickNoteGroup;
  readonly help: HelpGroup;
  readonly library: LibraryGroup;
  readonly search: SearchGroup;
  readonly notePane: NotePaneGroup;
  readonly archive: ArchiveGroup;
  readonly trash: TrashGroup;
  readonly crypto: CryptoGroup;
  readonly settings: SettingsGroup;
  readonly importer: ImporterGroup;
  readonly versions: VersionsGroup;
  readonly palette: PaletteGroup;
  readonly commands: CommandsGroup;
  readonly share: ShareGroup;
  readonly sync: SyncIndicatorGroup;
  readonly debug: DebugGroup;
  /** Month names in upper case, January first (month section headers). */
  readonly months: Tuple12<string>;
  /** The day, a blank and the short month name; month index 0 to 11, any other gives an empty name. */
  readonly dayMonth: (day: number, month: number) => string;
  /** The day, a blank, the month name in the genitive, a blank and the year. */
  readonly dayMonthYear: (day: number, month: number, year: number) => string;
  readonly relative: RelativeGroup;
  readonly units: UnitsGroup;
}

/**
 * What `stringsFor` answers and screens read (through `useStrings`): the interface table of a locale plus five
 * groups of the error table of the same locale. The error table's `sync` group is carried as `syncState`; the
 * interface table's own `sync` group (indicator texts) stays under `sync`.
 */
export interface UiStrings extends UiTextTable {
  readonly errors: ErrorGroup;
  readonly actions: ActionGroup;
  readonly notes: GeneratedNoteGroup;
  readonly empty: EmptyGroup;
  readonly syncState: SyncStateGroup;
}
