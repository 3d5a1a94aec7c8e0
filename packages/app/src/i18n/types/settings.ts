import type { CountText, Tuple4 } from './common';

// The `settings` group of the interface table (the settings screen).

export interface SettingsGroup {
  readonly title: string;
  readonly nav: string;
  readonly sections: {
    readonly appearance: string;
    readonly editor: string;
    readonly attachments: string;
    readonly sync: string;
    readonly security: string;
    readonly transfer: string;
    readonly storage: string;
    readonly account: string;
    readonly about: string;
  };
  readonly appearance: {
    readonly previewTitle: string;
    readonly previewBody: string;
    readonly theme: string;
    readonly themes: {
      readonly system: string;
      readonly paper: string;
      readonly graphite: string;
      readonly ink: string;
    };
    readonly accent: string;
    readonly accents: {
      readonly garnet: string;
      readonly blueberry: string;
      readonly slate: string;
    };
    readonly fontSize: string;
    readonly fontSizeSmall: string;
    readonly fontSizeLarge: string;
    readonly lineHeight: string;
    readonly lineHeightValues: {
      readonly '1.45': string;
      readonly '1.65': string;
      readonly '1.85': string;
    };
    readonly columnWidth: string;
    readonly columnWidthValues: {
      readonly '640': string;
      readonly '720': string;
      readonly full: string;
    };
    readonly margins: string;
    readonly marginsValues: {
      readonly wide: string;
      readonly medium: string;
      readonly narrow: string;
    };
    readonly marginsHint: string;
    readonly typeface: string;
    readonly typefaceValues: {
      readonly sans: string;
      readonly serif: string;
    };
    readonly compact: string;
    readonly subfolderNotes: string;
    readonly subfolderNotesValues: {
      readonly own: string;
      readonly nested: string;
    };
    readonly subfolderNotesHint: string;
    readonly searchMode: string;
    readonly searchModeValues: {
      readonly speed: string;
      readonly memory: string;
    };
    readonly searchModeHint: string;
  };
  readonly editor: {
    readonly mode: string;
    readonly modeValues: {
      readonly simple: string;
      readonly pro: string;
    };
    readonly modeHint: string;
    readonly modeHintPro: string;
    readonly typewriter: string;
    readonly moveDone: string;
    readonly spellcheck: string;
    readonly listMarker: string;
    readonly listMarkColor: string;
    readonly listMarkColors: {
      readonly muted: string;
      readonly text: string;
      readonly accent: string;
    };
    readonly listIndent: string;
    readonly listIndents: {
      readonly none: string;
      readonly normal: string;
      readonly wide: string;
    };
    readonly panelPlacement: string;
    readonly panelPlacements: {
      readonly bottom: string;
      readonly top: string;
      readonly floating: string;
    };
    readonly panelPlacementHint: string;
    readonly panelMove: string;
  };
  readonly sync: {
    readonly statusSynced: string;
    readonly statusLocalOnly: string;
    readonly statusPending: CountText;
    /** Parts state, `n` notes and last, joined by " · "; a state or last that is null (or empty) is left out. */
    readonly statusLine: (state: string | null | undefined, n: number, last: string | null | undefined) => string;
    readonly syncNow: string;
    readonly backends: string;
    readonly whereHint: string;
    /** The third part only when `both` is above 0. */
    readonly firstSyncSummary: (up: number, down: number, both: number) => string;
    readonly modeLocalOnly: string;
    readonly modeLocalOnlyHint: string;
    readonly modeCopy: string;
    readonly modeCopyHint: string;
    readonly current: string;
    readonly choose: string;
    readonly connected: string;
    readonly connect: string;
    readonly disconnect: string;
    readonly webdavCard: string;
    readonly webdavHint: string;
    readonly webdavUrl: string;
    readonly webdavUser: string;
    readonly webdavPassword: string;
    readonly yandex: string;
    readonly yandexToken: string;
    readonly yandexHint: string;
    readonly cloud: string;
    readonly cloudUnavailableBadge: string;
    readonly cloudUnavailableHint: string;
    readonly localFolder: string;
    /** The copy's folder is the vault's, lies inside it or holds it. */
    readonly copyOverlapsVault: string;
    /** The WebDAV form's address is not an https address. */
    readonly webdavAddressInvalid: string;
    /** Asked of a signed-in user who never chose where the notes live. */
    readonly askCloud: string;
    readonly conflictsMonth: CountText;
    readonly historyLink: string;
    /** The status of a chosen folder or WebDAV target not attached since a restart. */
    readonly statusReconnect: string;
    /** The badge of that target's card, in place of `current`. */
    readonly reconnectBadge: string;
    /** Why the folder copy waits: its folder is not kept across restarts. */
    readonly reconnectFolder: string;
    /** Why WebDAV waits: its password is not kept across restarts. */
    readonly reconnectWebdav: string;
  };
  readonly about: {
    readonly product: string;
    readonly productName: string;
    readonly publisher: string;
    readonly publisherName: string;
    readonly version: string;
    readonly build: string;
    readonly legal: string;
    readonly legalTerms: string;
    readonly legalNotes: string;
    readonly legalPrivacy: string;
    readonly legalMarketing: string;
    readonly licenses: string;
    readonly licenseItems: Tuple4<string>;
    readonly site: string;
    readonly siteUrl: string;
  };
  readonly security: {
    readonly soon: string;
    readonly soonTitle: string;
    readonly soonNote: string;
    readonly encryptDefault: string;
    readonly encryptDefaultHint: string;
    readonly encryptDefaultNoPassword: string;
    readonly biometrics: string;
    readonly biometricsPassword: string;
    readonly biometricsPasswordHint: string;
    readonly biometricsUnverifiable: string;
    readonly biometricsFailed: string;
    /** The same three texts where the host keeps the key in the desktop keyring. */
    readonly keyringPasswordHint: string;
    readonly keyringUnverifiable: string;
    readonly keyringFailed: string;
    readonly secureScreen: string;
    readonly changePassword: string;
    readonly changeTitle: string;
    readonly currentPassword: string;
    readonly newPassword: string;
    readonly changeNote: string;
    readonly changeUnverifiable: string;
    /** The new containers could not be written: nothing changed. */
    readonly changeWriteFailed: string;
    readonly changeDone: CountText;
    readonly changePartial: (names: readonly string[]) => string;
  };
  readonly transfer: {
    readonly importTitle: string;
    readonly importButton: string;
    readonly exportTitle: string;
    readonly exportAll: string;
    readonly exportNote: string;
    readonly formats: {
      readonly md: string;
      readonly pdf: string;
      readonly html: string;
      readonly docx: string;
      readonly zip: string;
    };
    readonly shareTitle: string;
    readonly shareValues: {
      readonly markdown: string;
      readonly plain: string;
    };
    readonly shareHint: string;
    /** The toast after an exported file was written: its name. */
    readonly saved: (name: string) => string;
  };
  readonly storage: {
    readonly pathLabel: string;
    readonly sizeLabel: string;
    readonly filesLabel: string;
    readonly openFolder: string;
    readonly changeFolder: string;
    readonly changeFolderHint: string;
    readonly findOrphans: string;
    readonly orphansFound: CountText;
    /** Beside the count when the vault holds encrypted notes: their text is not searched. */
    readonly orphansEncrypted: string;
    readonly rebuild: string;
    readonly rebuildHint: string;
  };
  readonly account: {
    readonly noAccount: string;
    readonly signIn: string;
    readonly signOut: string;
    readonly signOutQuestion: string;
    readonly signOutConfirm: string;
    readonly deleteAccount: string;
    readonly deleteAccountHint: string;
    readonly deleteAccountSubject: string;
    /** A template: the account screen replaces "{email}" with the account's address. */
    readonly deleteAccountBody: string;
  };
  readonly reset: string;
  readonly resetQuestion: string;
  readonly resetConfirm: string;
  readonly debugMenu: string;
}
