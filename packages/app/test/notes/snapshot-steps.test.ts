// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import { STORE_INDEX_PATH, nextTask, readJson } from '../../src/vault';
import { openVault, reopen } from './helpers';

const NOTES = 300;

function files(): Record<string, string> {
  const out: Record<string, string> = {};
  for (let i = 0; i < NOTES; i++) out[`Папка ${i % 7}/заметка ${i}.md`] = `# Заметка ${i}\nтекст ${i} #тег${i % 5}`;
  return out;
}

/** Every step of the snapshot's copy outlasts its budget, so the copy gives the thread back between steps. */
function slowClock(): void {
  let clock = 0;
  vi.spyOn(performance, 'now').mockImplementation(() => (clock += 100));
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe('the snapshot taken in steps', () => {
  it.each([
    ['a note written', async (store: Awaited<ReturnType<typeof openVault>>['store']) => void (await store.write('Папка 1/заметка 8.md', '# Новое\nдругое'))],
    ['a note pinned', async (store: Awaited<ReturnType<typeof openVault>>['store']) => void (await store.setPinned('Папка 2/заметка 9.md', true))],
    ['a note created', async (store: Awaited<ReturnType<typeof openVault>>['store']) => void (await store.create({ title: 'Свежая' }))],
  ])('holds one moment when the store changes while it is taken (%s)', async (_name, change) => {
    const { store, storage, clock } = await openVault(files(), { persistDelayMs: 60_000 });
    await store.persist();
    clock.advance(1000);
    slowClock();
    const persisting = store.persist();
    // The copy is under way: the first parts are taken, the later ones not yet.
    await nextTask();
    await change(store);
    await persisting;
    const written = await readJson(storage, STORE_INDEX_PATH);

    // What a snapshot taken now, all at once, holds.
    vi.restoreAllMocks();
    await store.persist();
    expect(written).toEqual(await readJson(storage, STORE_INDEX_PATH));

    // And the next open trusts it: the same notes, none read again in vain.
    const next = await reopen(storage, clock);
    expect(next.index.all.map((note) => [note.path, note.title, note.pinned]).sort()).toEqual(
      store.index.all.map((note) => [note.path, note.title, note.pinned]).sort(),
    );
  });
});

describe('closing the store', () => {
  it('waits for a snapshot write under way, so that the program may end right after', async () => {
    const { store, storage } = await openVault(files(), { persistDelayMs: 60_000 });
    await store.persist();
    await store.write('Папка 1/заметка 8.md', '# Новое\nдругое');
    slowClock();
    // A write begun as the timer begins one: its copy is taken in steps.
    const persisting = store.persist();
    await nextTask();
    let closed = false;
    const closing = store.close().then(() => (closed = true));
    await nextTask();
    expect(closed).toBe(false);
    await closing;
    await persisting;
    const written = (await readJson(storage, STORE_INDEX_PATH)) as { index: { notes: { meta: { path: string; title: string } }[] } };
    expect(written.index.notes.find((note) => note.meta.path === 'Папка 1/заметка 8.md')?.meta.title).toBe('Новое');
  });
});
