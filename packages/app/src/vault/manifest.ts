/** The sealed path manifest of synchronisation. The sealer and its cryptography belong to sync. */
import { utf8Decode, utf8Encode } from './bytes';

export interface VaultManifest {
  version: number;
  paths: string[];
  updatedAt: number;
}

export interface ManifestSealer {
  sealManifest(bytes: Uint8Array): Uint8Array | Promise<Uint8Array>;
  openManifest(sealed: Uint8Array): Uint8Array | null | Promise<Uint8Array | null>;
}

/** Version 1, the paths without duplicates in code-unit order. */
export function buildVaultManifest(paths: Iterable<string>, now: number = Date.now()): VaultManifest {
  const unique = [...new Set(paths)].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  return { version: 1, paths: unique, updatedAt: now };
}

export async function sealVaultManifest(sealer: ManifestSealer, manifest: VaultManifest): Promise<Uint8Array> {
  return sealer.sealManifest(utf8Encode(JSON.stringify(manifest)));
}

function numberOr(value: unknown, fallback: number): number {
  if (typeof value === 'number') return value;
  if (typeof value === 'string' && value.trim() !== '' && Number.isFinite(Number(value))) return Number(value);
  return fallback;
}

/** The opened manifest, or null when it does not open or has no list of paths. */
export async function openVaultManifest(sealer: ManifestSealer, bytes: Uint8Array): Promise<VaultManifest | null> {
  const opened = await sealer.openManifest(bytes);
  if (opened === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(utf8Decode(opened));
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  if (!Array.isArray(record.paths)) return null;
  return {
    version: numberOr(record.version, 1),
    paths: record.paths.filter((path): path is string => typeof path === 'string'),
    updatedAt: numberOr(record.updatedAt, 0),
  };
}
