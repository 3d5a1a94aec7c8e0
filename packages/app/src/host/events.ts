/** Names of the events the host sends to the page. */
export const hostEvents = {
  /** An array of file paths opened from the system. */
  openFile: 'pernoka://open-file',
  /** One link of the app's own scheme. */
  authCallback: 'pernoka://auth-callback',
  /** The accelerator text of the global hotkey that was pressed. */
  globalHotkey: 'pernoka://global-hotkey',
  /** No payload: the tray's quick-note item was chosen. */
  quickNote: 'pernoka://quick-note',
  /** `{width, height}` of the page's window after a resize. */
  windowResized: 'window://resized',
  /** `{path, key, value, exists}` after a key of a preference store changed. */
  storeChange: 'store://change',
} as const;
