export type { VaultEntry, VaultStat, VaultStorage } from './storage';
