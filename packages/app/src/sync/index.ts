export { ChangeQueue, CHANGE_QUEUE_VERSION } from './change-queue';
export type { ChangeKind, ChangeQueueFile, PendingChange } from './change-queue';
export { SYNC_STATE_VERSION, emptySyncState, loadSyncState, remoteKey, saveSyncState } from './sync-state';
export type { RemoteState, SyncStateFile, SyncedEntry } from './sync-state';
