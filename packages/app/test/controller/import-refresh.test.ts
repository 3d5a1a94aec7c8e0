// The lists while an import writes: the store's reports of the import's own files wait for a
// catch-up instead of a refresh after every step, any other change reaches the lists at once, and
// however the run ends (done, cancelled, failed) the lists equal the store's afterwards.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AppController } from '../../src/controller';
import { importContextOf } from '../../src/controller/import-runs';
import { createImportRunner, emptyImportBundle, type ImportBundle, type ImportRunner } from '../../src/import';
import { piecewiseBundle } from '../../src/import/bundle';
import type { NoteStore } from '../../src/notes';
import { bootedWithVault, settle } from './fake-app-host';

const FILES: Record<string, string> = {
  'Работа/план.md': '# план\n\nзадачи #работа',
  'идеи.md': '# идеи\n\nкниги',
};
const TARGET = 'Импорт';
/** Long enough that only the end of the run brings the import's notes in. */
const NEVER_MS = 600_000;

const running: AppController[] = [];
afterEach(() => {
  vi.restoreAllMocks();
  for (const controller of running.splice(0)) controller.dispose();
});

async function opened(catchUpMs: number) {
  let runner: ImportRunner | null = null;
  const harness = await bootedWithVault(FILES, {
    store: { renameDelayMs: 600_000 },
    seams: (c) => ({ importer: (runner = createImportRunner(importContextOf(c, catchUpMs))) }),
  });
  running.push(harness.controller);
  await settle(harness.controller);
  return { ...harness, store: harness.controller.vaultRef!, runner: runner! };
}

function bundleOf(count: number): ImportBundle {
  return { ...emptyImportBundle(), notes: Array.from({ length: count }, (_, i) => ({ relativePath: `n${i}.md`, body: `# ${i}\n\nтекст #импорт` })) };
}

/** The import's batches from the second on wait until `go`; `reached` once the first such batch came. */
function pauseImportAfterFirstBatch(store: NoteStore) {
  let go!: () => void;
  const gate = new Promise<void>((resolve) => (go = resolve));
  let reached!: () => void;
  const paused = new Promise<void>((resolve) => (reached = resolve));
  const writeMany = store.storage.writeMany!.bind(store.storage);
  let batches = 0;
  vi.spyOn(store.storage, 'writeMany').mockImplementation(async (files, options) => {
    if (files.every((file) => file.path.startsWith(`${TARGET}/`)) && ++batches > 1) {
      reached();
      await gate;
    }
    return writeMany(files, options);
  });
  return { paused, go };
}

const listedPaths = (controller: AppController) => controller.getState().notes.map((note) => note.path);
const imported = (paths: readonly string[]) => paths.filter((path) => path.startsWith(`${TARGET}/`)).sort();

async function expectListsAreTheStores(controller: AppController, store: NoteStore) {
  const state = controller.getState();
  const notes = store.notes();
  expect(state.notes).toEqual(notes);
  expect(state.folders).toEqual(await store.folders(notes));
  expect(state.tags).toEqual(store.index.tagFrequencies());
  expect(state.sync.noteCount).toBe(notes.length);
}

async function ended(runner: ImportRunner) {
  await vi.waitFor(() => expect(runner.running()).toBe(false));
  return runner.current()!;
}

/** A few turns of the timers and promises, without waiting for the writes in flight (the import's). */
const turns = async () => {
  for (let i = 0; i < 5; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};

describe('the lists while an import writes', () => {
  it("hold the import's own writes, take an outside save or pin at once (the held notes with it), and catch up at the end", async () => {
    const { controller, store, runner } = await opened(NEVER_MS);
    const { paused, go } = pauseImportAfterFirstBatch(store);
    const notesListed = vi.spyOn(store, 'notes');
    runner.start(bundleOf(40), TARGET);
    await paused;
    await turns();
    // The first step is written and in the store, but no refresh ran for it.
    expect(imported(store.notes().map((note) => note.path)).length).toBeGreaterThan(0);
    expect(imported(listedPaths(controller))).toEqual([]);
    notesListed.mockClear();

    await controller.save('идеи.md', '# идеи\n\nкниги и фильмы');
    await turns();
    expect(controller.getState().notes.find((note) => note.path === 'идеи.md')?.body).toContain('фильмы');
    await expectListsAreTheStores(controller, store);
    // A note the run wrote is the user's to change meanwhile: a pin of it is not held either.
    const first = imported(listedPaths(controller))[0];
    await controller.setPinned(first, true);
    expect(controller.getState().notes.find((note) => note.path === first)?.pinned).toBe(true);

    go();
    const run = await ended(runner);
    expect(run.result?.imported).toBe(40);
    await expectListsAreTheStores(controller, store);
    expect(imported(listedPaths(controller))).toHaveLength(40);
  });

  it('catch up with the held notes while the run still writes', async () => {
    const { controller, store, runner } = await opened(20);
    const { paused, go } = pauseImportAfterFirstBatch(store);
    runner.start(bundleOf(40), TARGET);
    await paused;
    const written = imported(store.notes().map((note) => note.path));
    expect(written.length).toBeGreaterThan(0);
    await vi.waitFor(() => expect(imported(listedPaths(controller))).toEqual(written));
    go();
    await ended(runner);
    await expectListsAreTheStores(controller, store);
  });

  it.each<[string, (runner: ImportRunner) => ImportBundle, { imported: number } | { failure: string }]>([
    ['done', () => bundleOf(30), { imported: 30 }],
    [
      'cancelled',
      (runner) => {
        const stop = runner.subscribe(() => {
          if ((runner.current()?.done ?? 0) >= 6) {
            stop();
            runner.cancel();
          }
        });
        return bundleOf(30);
      },
      { imported: 6 },
    ],
    [
      // The file read as it is written came out shorter than its preview counted.
      'failed',
      () =>
        piecewiseBundle(function* (countOnly) {
          for (let i = 0; i < (countOnly === true ? 30 : 8); i++) yield { note: { relativePath: `n${i}.md`, body: `# ${i}\n\n#импорт` }, assets: [], warnings: [] };
        }),
      { failure: 'импортируемые файлы изменились после предпросмотра' },
    ],
  ])('equal the store once the run is %s', async (_, bundle, outcome) => {
    const { controller, store, runner } = await opened(NEVER_MS);
    runner.start(bundle(runner), TARGET);
    const run = await ended(runner);
    if ('failure' in outcome) expect(run.failure).toBe(outcome.failure);
    else expect(run.result?.imported).toBe(outcome.imported);
    const written = imported(store.notes().map((note) => note.path));
    expect(written.length).toBeGreaterThan(0);
    expect(imported(listedPaths(controller))).toEqual(written);
    await expectListsAreTheStores(controller, store);
    expect(controller.getState().tags.map((tag) => tag.tag)).toContain('импорт');
  });
});
