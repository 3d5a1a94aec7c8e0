export { AppUpdater } from './updater';
export type { ProgressCallback, UpdateInfo, UpdaterFacility } from './updater';
export { FIRST_UPDATE_CHECK_MS, UPDATE_CHECK_PERIOD_MS, startUpdatePolicy } from './policy';
export type { AskDialog, PolicyUpdater } from './policy';
