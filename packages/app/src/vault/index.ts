export type { VaultEntry, VaultStat, VaultStorage } from './storage';
export * from './paths';
export * from './layout';
export * from './bytes';
export * from './atomic';
export * from './manifest';
export { MemoryVaultStorage } from './memory';
export type { MemoryFileRecord, MemoryVaultStats, MemoryVaultStorageOptions } from './memory';
