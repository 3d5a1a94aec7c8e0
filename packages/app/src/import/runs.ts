/**
 * The import screen's runs: one import at a time into the open vault, its progress by counts, a
 * cancel that takes effect before the next file, and its result. The run outlives the screen that
 * started it (leaving the screen does not cancel it), so its state lives here and not in the screen.
 */
import { pathKey, type NoteStore } from '../notes';
import type { ImportResult } from './apply';
import { applyImport } from './apply';
import type { ImportBundle, ImportSource } from './bundle';
import { convertPickedFiles, type PickedFiles } from './sources';

/** What a run needs of the application. */
export interface ImportRunContext {
  /** The open vault's note store, or null while no vault is open. */
  store(): NoteStore | null;
  /** The interface locale, for the result's message. */
  locale(): string;
  /** Counts the run as a write in flight (a vault switch waits for it). */
  track<T>(job: () => Promise<T>): Promise<T>;
  /**
   * While the run writes: the store's reports of the run's own writes (those `owns` answers true
   * for) reach the application state now and then rather than after every step, since the screen
   * shows the run's progress by its counts; any other change reaches it as at any time. Answers the
   * end of the hold, which brings the whole state up to date with the vault.
   */
  holdRefreshes(owns: (path: string) => boolean): () => Promise<void>;
}

export interface ImportRunState {
  /** Tells runs apart, so a screen shows only the run it started. */
  id: number;
  done: number;
  total: number;
  /** Asked to stop; the run stops before its next file and then reports. */
  cancelling: boolean;
  /** Null while the run goes on. */
  result: ImportResult | null;
  /** The import failed as a whole (no free name left): its text. */
  failure: string | null;
}

/** The state and the operations of the import screen's runs (the controller's import slice). */
export interface ImportRunner {
  /**
   * The chosen files converted for the source, nothing written yet. A bundle of files read as it is
   * written (an Evernote export) keeps hold of those files until its run ends.
   */
  preview(source: ImportSource, files: PickedFiles): Promise<ImportBundle>;
  /** Starts writing the bundle below the target folder; null when no vault is open or a run goes on. */
  start(bundle: ImportBundle, target: string): number | null;
  /** Asks the running import to stop before its next file. */
  cancel(): void;
  /** The running import, or the last one that ended; null before the first. */
  current(): ImportRunState | null;
  /** Whether an import is being written now. */
  running(): boolean;
  /** Called after every change of the current run; answers the stop function. */
  subscribe(listener: () => void): () => void;
}

export function createImportRunner(context: ImportRunContext): ImportRunner {
  let state: ImportRunState | null = null;
  let signal = { aborted: false };
  let nextId = 1;
  const listeners = new Set<() => void>();
  const set = (next: ImportRunState) => {
    state = next;
    for (const listener of [...listeners]) listener();
  };

  const run = async (id: number, store: NoteStore, bundle: ImportBundle, target: string) => {
    const own = signal;
    let result: ImportResult | null = null;
    let failure: string | null = null;
    const writing = new Set<string>();
    const release = context.holdRefreshes((path) => writing.has(pathKey(path)));
    try {
      result = await context.track(() =>
        applyImport(store, bundle, {
          targetFolder: target,
          locale: context.locale(),
          signal: own,
          writing,
          onProgress: (done, total) => {
            if (state?.id === id) set({ ...state, done, total });
          },
        }),
      );
    } catch (error) {
      failure = error instanceof Error ? error.message : String(error);
    }
    try {
      await release();
    } catch {
      // The lists catch up with the next change of the vault.
    }
    if (state?.id === id) set({ ...state, result, failure });
  };

  const running = () => state !== null && state.result === null && state.failure === null;

  return {
    preview: (source, files) => convertPickedFiles(source, files),
    start(bundle, target) {
      const store = context.store();
      if (store === null || running()) return null;
      const id = nextId++;
      signal = { aborted: false };
      set({ id, done: 0, total: bundle.notes.length + bundle.assets.length, cancelling: false, result: null, failure: null });
      void run(id, store, bundle, target);
      return id;
    },
    cancel() {
      if (!running() || state === null || state.cancelling) return;
      signal.aborted = true;
      set({ ...state, cancelling: true });
    },
    current: () => state,
    running,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
