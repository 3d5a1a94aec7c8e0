/** The host's updater facility: checking the update server, downloading and installing a signed bundle. */
import { invoke, listen } from '../bridge';

export const UPDATER_PROGRESS_EVENT = 'updater://download-progress';

/** What a check found: a resource id to download it with, and the manifest's facts. */
export interface FoundUpdate {
  rid: number;
  currentVersion: string;
  version: string;
  notes: string;
  pubDate: string;
  url: string;
}

export type DownloadProgress =
  | { rid: number; event: 'Started'; contentLength: number | null }
  | { rid: number; event: 'Progress'; chunkLength: number }
  | { rid: number; event: 'Finished' };

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

/** Null when nothing newer is offered (or a package manager updates this install). */
export async function checkForUpdate(): Promise<FoundUpdate | null> {
  const answer = await invoke<unknown>('plugin:updater|check', {});
  if (typeof answer !== 'object' || answer === null) return null;
  const found = answer as Record<string, unknown>;
  if (typeof found.rid !== 'number' || typeof found.version !== 'string') return null;
  return {
    rid: found.rid,
    currentVersion: text(found.currentVersion),
    version: found.version,
    notes: text(found.notes),
    pubDate: text(found.pubDate),
    url: text(found.url),
  };
}

/** Downloads the bundle, checks its signature and replaces the program file; restart afterwards. */
export async function downloadAndInstallUpdate(rid: number): Promise<void> {
  await invoke('plugin:updater|download_and_install', { rid });
}

/** Releases what a check found; an unknown rid is no failure. */
export async function closeResource(rid: number): Promise<void> {
  await invoke('plugin:resources|close', { rid });
}

/** Progress events of downloads; the stop function works at once. */
export function onDownloadProgress(handler: (progress: DownloadProgress) => void): () => void {
  return listen<DownloadProgress>(UPDATER_PROGRESS_EVENT, (progress) => {
    if (progress && typeof progress === 'object' && typeof progress.rid === 'number') handler(progress);
  });
}
