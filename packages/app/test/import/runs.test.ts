import { describe, expect, it, vi } from 'vitest';
import { createImportRunner, emptyImportBundle, type ImportBundle, type ImportRunContext } from '../../src/import';
import type { NoteStore } from '../../src/notes';
import { noteFiles, openVault, reopen } from '../notes/helpers';

function bundleOf(count: number): ImportBundle {
  return { ...emptyImportBundle(), notes: Array.from({ length: count }, (_, i) => ({ relativePath: `n${i}.md`, body: `# ${i}\n` })) };
}

function contextFor(store: NoteStore | null): ImportRunContext & { refreshed: number; owns: ((path: string) => boolean) | null } {
  const context = {
    refreshed: 0,
    owns: null as ((path: string) => boolean) | null,
    store: () => store,
    locale: () => 'en',
    track: <T>(job: () => Promise<T>) => job(),
    holdRefreshes: (owns: (path: string) => boolean) => {
      context.owns = owns;
      return async () => {
        context.refreshed++;
      };
    },
  };
  return context;
}

describe('import runs', () => {
  it('runs one import at a time, counts its files, and keeps its result for the screen', async () => {
    const { store, storage } = await openVault();
    const context = contextFor(store);
    const runner = createImportRunner(context);
    const seen: number[] = [];
    runner.subscribe(() => seen.push(runner.current()!.done));
    // Whether the store's reports while the run writes are the run's own.
    const own: boolean[] = [];
    store.onChange((paths) => own.push(paths.every((path) => context.owns!(path))));
    const id = runner.start(bundleOf(3), 'In');
    expect(id).not.toBeNull();
    expect(runner.running()).toBe(true);
    expect(runner.start(bundleOf(1), '')).toBeNull();
    await vi.waitFor(() => expect(runner.current()?.result).not.toBeNull());
    expect(runner.current()).toMatchObject({ id, done: 3, total: 3, failure: null, result: { imported: 3, message: 'Imported 3 · Skipped 0 — show' } });
    expect(seen).toEqual([0, 1, 2, 3, 3]);
    expect(Object.keys(noteFiles(storage)).sort()).toEqual(['In/n0.md', 'In/n1.md', 'In/n2.md']);
    // The lists were held for the run's own writes, and brought up to date once at its end.
    expect(own).toEqual([true, true, true]);
    expect(context.refreshed).toBe(1);
    // A later change of a note the run wrote is not the run's.
    await store.setPinned('In/n0.md', true);
    expect(own).toEqual([true, true, true, false]);
    expect(runner.running()).toBe(false);
  });

  it('stops at a cancel before the next file, with an index that lists what was written', async () => {
    const { store, storage, clock } = await openVault();
    const runner = createImportRunner(contextFor(store));
    runner.subscribe(() => {
      if (runner.current()?.done === 2) runner.cancel();
    });
    runner.start(bundleOf(10), '');
    await vi.waitFor(() => expect(runner.current()?.result).not.toBeNull());
    expect(runner.current()).toMatchObject({ cancelling: true, done: 2, result: { imported: 2 } });
    const again = await reopen(storage, clock);
    expect(again.notes().map((note) => note.path).sort()).toEqual(['n0.md', 'n1.md']);
  });

  it('refuses to start without a vault, and reports an import that fails as a whole', async () => {
    expect(createImportRunner(contextFor(null)).start(bundleOf(1), '')).toBeNull();
    const { store } = await openVault();
    // Every name is taken.
    vi.spyOn(store, 'exists').mockReturnValue(true);
    const runner = createImportRunner(contextFor(store));
    runner.start(bundleOf(1), '');
    await vi.waitFor(() => expect(runner.current()?.failure).toBe('Не удалось подобрать имя файла'));
    expect(runner.running()).toBe(false);
  });
});
