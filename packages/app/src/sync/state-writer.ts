/**
 * Writing the sync state file after every run. With a text base for every plain note the file
 * grows to tens of megabytes, while most runs change nothing but the time of the run: the entries
 * are serialised again only when a run changed them, and the rest of the file around them is small.
 */
import { SYNC_STATE_PATH, concatBytes, utf8Encode, writeAtomic, type VaultStorage } from '../vault';
import { SYNC_STATE_VERSION, type RemoteState, type SyncStateFile } from './sync-state';

export class StateWriter {
  /** The entries as written last, while nothing changed them since. */
  private entriesBytes: Uint8Array | null = null;
  /** The other backends' records as written last (they are carried along unchanged). */
  private othersBytes: Uint8Array | null = null;

  /** Whether an entry changed since the last write. */
  dirty = false;

  /** The entries changed: the next write serialises them again. */
  changed(): void {
    this.entriesBytes = null;
    this.dirty = true;
  }

  /** Writes the file: this backend's record under its key, every other record as it was read. */
  async write(storage: VaultStorage, read: SyncStateFile, key: string, own: RemoteState): Promise<void> {
    this.entriesBytes ??= utf8Encode(JSON.stringify(own.entries));
    if (this.othersBytes === null) {
      const others = Object.entries(read.remotes).filter(([name]) => name !== key);
      this.othersBytes = utf8Encode(others.map(([name, record]) => `${JSON.stringify(name)}:${JSON.stringify(record)},`).join(''));
    }
    const head = utf8Encode(`{"version":${SYNC_STATE_VERSION},"remotes":{`);
    const ownHead = utf8Encode(`${JSON.stringify(key)}:{"lastSyncAt":${JSON.stringify(own.lastSyncAt)},"entries":`);
    await writeAtomic(storage, SYNC_STATE_PATH, concatBytes(head, this.othersBytes, ownHead, this.entriesBytes, utf8Encode('}}}')));
    this.dirty = false;
  }
}
