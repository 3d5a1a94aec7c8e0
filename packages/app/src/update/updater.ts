/** The page's updater: one update found by the last check, downloaded and installed on request. */
import {
  checkForUpdate,
  closeResource,
  downloadAndInstallUpdate,
  onDownloadProgress,
  type FoundUpdate,
} from '../host/facilities/updater';
import { restart } from '../host/facilities/process';

export interface UpdateInfo {
  version: string;
  /** Release notes; empty when none. */
  notes: string;
  /** Publication date as text; empty when none. */
  pubDate: string;
  /** The download address; empty when none. */
  url: string;
}

/** Called with the share received, 0 to 1. */
export type ProgressCallback = (share: number) => void;

/** What the updater needs of the host; the desktop facility by default. */
export interface UpdaterFacility {
  check(): Promise<FoundUpdate | null>;
  downloadAndInstall(rid: number): Promise<void>;
  close(rid: number): Promise<void>;
  onProgress(handler: Parameters<typeof onDownloadProgress>[0]): () => void;
  restart(): Promise<void>;
}

const desktopFacility: UpdaterFacility = {
  check: checkForUpdate,
  downloadAndInstall: downloadAndInstallUpdate,
  close: closeResource,
  onProgress: onDownloadProgress,
  restart,
};

function infoOf(found: FoundUpdate): UpdateInfo {
  return { version: found.version, notes: found.notes, pubDate: found.pubDate, url: found.url };
}

export class AppUpdater {
  /** The update found by the last check and not yet released. */
  private pending: FoundUpdate | null = null;

  constructor(private readonly facility: UpdaterFacility = desktopFacility) {}

  /** Releases any earlier find, then asks the update server. */
  async check(): Promise<UpdateInfo | null> {
    await this.release();
    const found = await this.facility.check();
    if (found === null) return null;
    this.pending = found;
    return infoOf(found);
  }

  /** Downloads and installs the pending update (or a fresh find), then restarts the program. */
  async downloadAndInstall(progress?: ProgressCallback): Promise<void> {
    let update = this.pending;
    if (update === null) {
      await this.check();
      update = this.pending;
    }
    if (update === null) return;
    this.pending = update;
    const rid = update.rid;
    let total = 0;
    let received = 0;
    const stop = progress
      ? this.facility.onProgress((event) => {
          if (event.rid !== rid) return;
          if (event.event === 'Started') {
            total = typeof event.contentLength === 'number' && event.contentLength > 0 ? event.contentLength : 0;
            progress(0);
          } else if (event.event === 'Progress') {
            received += event.chunkLength;
            if (total > 0) progress(Math.min(1, received / total));
          } else {
            progress(1);
          }
        })
      : () => undefined;
    try {
      await this.facility.downloadAndInstall(rid);
    } finally {
      stop();
    }
    await this.release();
    await this.facility.restart();
  }

  /** Forgets the pending update and closes what it held; a failure to close is ignored. */
  async release(): Promise<void> {
    const held = this.pending;
    this.pending = null;
    if (held === null) return;
    try {
      await this.facility.close(held.rid);
    } catch {
      // The host forgets it with the page anyway.
    }
  }
}
