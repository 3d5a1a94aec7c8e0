/**
 * Texts that are the same in both locales and are settings of the build: the example address of the
 * sign-in field, the product site's address and the licence lines of the about page.
 * Change them here; both locale tables read them.
 */

/** `signIn.emailPlaceholder`: an example e-mail address, the same in both locales. */
export const EMAIL_PLACEHOLDER = 'name@example.ru';

/** `settings.about.siteUrl`: the product site's address, the same in both locales. */
export const PRODUCT_SITE_URL = 'https://pernoka.ru';

/**
 * `settings.about.licenseItems`, the same in both locales. The fourth line names the desktop web-view
 * framework the host is built on and its licence: this host is C++ on WebKitGTK and GTK, so it names those.
 */
export const LICENSE_ITEMS = [
  'Golos Text, JetBrains Mono, Source Serif 4 — SIL Open Font License 1.1',
  'CodeMirror 6 — MIT',
  'React — MIT',
  'WebKitGTK, GTK — LGPL-2.1-or-later',
] as const;

/** Key texts of the help screen's shortcut rows, the same in every locale ("Mod" is replaced on screen). */
export const HELP_KEYS = {
  bold: 'Mod+B',
  italic: 'Mod+I',
  highlight: 'Mod+U',
  strike: 'Mod+Shift+X',
  underline: 'Mod+Shift+U',
  headings: 'Mod+1 … Mod+6  ·  Mod+Shift+1 … Mod+Shift+6',
  body: 'Mod+0  ·  Mod+Shift+0',
  quote: 'Mod+Shift+Q',
  codeBlock: 'Mod+Shift+C',
  bulletList: 'Mod+Shift+L  ·  Mod+Shift+8',
  orderedList: 'Mod+Shift+O  ·  Mod+Shift+7',
  checklist: 'Mod+Shift+K',
  toggleTask: 'Mod+Enter',
  link: 'Mod+L  ·  Mod+Alt+L',
  wikiLink: 'Mod+Shift+W',
  duplicateLine: 'Mod+D',
  moveLine: 'Alt+↑ / Alt+↓',
  pastePlain: 'Mod+Shift+V',
  newNote: 'Mod+N',
  newNoteHere: 'Mod+Shift+N',
  search: 'Mod+K  ·  Mod+Shift+S',
  palette: 'Mod+P',
  find: 'Mod+F',
  replace: 'Mod+H  ·  Mod+Alt+H',
  library: 'Mod+\\',
  settings: 'Mod+,',
  focus: 'Mod+Shift+F',
  markup: 'Mod+E  ·  Mod+Alt+E',
  pin: 'Mod+Shift+P',
  exportNote: 'Mod+Shift+E',
} as const;

/** The maker's legal contact address: the account page's deletion request is a letter to it. */
export const LEGAL_CONTACT_EMAIL = 'legal@pernoka.ru';
