// Debian's Chromium as every browser test and bench starts it: never a downloaded browser, and no
// background traffic (this machine reaches nothing outside).
export const CHROMIUM = '/usr/bin/chromium';

// Flags for a visible (headful) browser.
export const chromiumFlags = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Flags for a headless browser.
export const chromiumArgs = ['--headless', ...chromiumFlags];
