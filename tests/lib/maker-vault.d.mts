import type { MakerService, ServiceUser } from './maker-service.mjs';

export interface CloudVault {
  files: Map<string, { data: Uint8Array; etag: string; mtime: number }>;
  removed: { path: string; at: number }[];
  writes: number;
}
/** The user's vault on the stand-in (made on first use). */
export function vaultOf(user: ServiceUser): CloudVault;
/** Adds the manifest and blob interface to the stand-in service. */
export function installVaultRoutes(service: MakerService): void;
