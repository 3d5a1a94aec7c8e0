// The state's lists after the store reports a change of one note: only that note's entry is taken
// again (the other records stay the very objects the state held, the store is not asked for every
// note or the folder tree), and the lists equal what a whole refresh finds. Changes of many notes,
// of folders or of the whole vault take every list again.
import { describe, expect, it, vi } from 'vitest';
import type { AppController } from '../../src/controller';
import type { NoteStore } from '../../src/notes';
import { settle, vaultsForEachTest } from './fake-app-host';

const vault = vaultsForEachTest({ store: { renameDelayMs: 600_000 } });

const FILES: Record<string, string> = {
  'Работа/план.md': '# план\n\nзадачи #работа #срочно',
  'Работа/отчёт.md': '# отчёт\n\nцифры #работа',
  'Работа/Архив/старое.md': '# старое\n\nбыло #работа',
  'Дом/покупки.md': '# покупки\n\nхлеб #дом',
  'Дом/ремонт.md': '# ремонт\n\nобои #дом #срочно',
  'идеи.md': '# идеи\n\nкниги',
};

/** What a whole refresh would put into the state now. */
async function derived(store: NoteStore) {
  const notes = store.notes();
  return { notes, folders: await store.folders(notes), tags: store.index.tagFrequencies() };
}

async function opened() {
  const harness = await vault(FILES);
  const store = harness.controller.vaultRef!;
  await settle(harness.controller);
  return { ...harness, store };
}

/** Spies on what only a whole refresh asks of the store. */
function watchWholeRefresh(store: NoteStore) {
  const notes = vi.spyOn(store, 'notes');
  const folders = vi.spyOn(store, 'folders');
  return () => notes.mock.calls.length + folders.mock.calls.length;
}

async function expectStateIsWhole(controller: AppController, store: NoteStore) {
  const state = controller.getState();
  const whole = await derived(store);
  expect(state.notes.map((note) => note.path)).toEqual(whole.notes.map((note) => note.path));
  expect(state.notes).toEqual(whole.notes);
  expect(state.folders).toEqual(whole.folders);
  expect(state.tags).toEqual(whole.tags);
  expect(state.sync.noteCount).toBe(whole.notes.length);
}

describe('refresh after the store changed one note', () => {
  it.each<[string, string, (store: NoteStore, path: string) => Promise<unknown>]>([
    ['its text changed', 'Работа/план.md', (store, path) => store.write(path, '# план\n\nзадачи и сроки #работа #срочно')],
    ['a tag added', 'Дом/покупки.md', (store, path) => store.write(path, '# покупки\n\nхлеб #дом #магазин')],
    ['a tag removed', 'Дом/ремонт.md', (store, path) => store.write(path, '# ремонт\n\nобои #дом')],
    ['its last tag of a kind removed', 'идеи.md', (store, path) => store.write(path, '# идеи\n\nкниги #чтение')],
    ['pinned through its front matter', 'Работа/отчёт.md', (store, path) => store.write(path, '---\npinned: true\n---\n# отчёт\n\nцифры #работа')],
    ['pinned', 'Дом/ремонт.md', (store, path) => store.setPinned(path, true)],
    ['archived (no folder counts it)', 'Работа/Архив/старое.md', (store, path) => store.setArchived(path, true)],
    ['moved to another folder', 'Работа/отчёт.md', (store, path) => store.move(path, 'Дом')],
    ['moved up to the root', 'Работа/Архив/старое.md', (store, path) => store.move(path, '')],
    ['trashed', 'Дом/покупки.md', (store, path) => store.trash(path)],
  ])('%s: only its entry changes, the counts follow', async (_, path, change) => {
    const { controller, store, clock } = await opened();
    const before = controller.getState();
    const untouched = before.notes.filter((note) => note.path !== path);
    const whole = watchWholeRefresh(store);
    clock.advance(60_000);
    await change(store, path);
    await settle(controller);
    expect(whole()).toBe(0);
    const state = controller.getState();
    // The other records are the very objects the state held, in their order.
    expect(state.notes.filter((note) => untouched.includes(note))).toEqual(untouched);
    expect(state.notes.length - untouched.length).toBe(store.index.size - untouched.length);
    vi.restoreAllMocks();
    await expectStateIsWhole(controller, store);
  });

  it('a run of saves through the controller keeps every list whole, and a folder count that stays keeps its tree', async () => {
    const { controller, store, clock } = await opened();
    const whole = watchWholeRefresh(store);
    const folders = controller.getState().folders;
    const edits: [string, string][] = [
      ['Работа/план.md', '# план\n\nзадачи #работа'],
      ['Дом/покупки.md', '# покупки\n\nхлеб #дом #срочно'],
      ['Работа/план.md', '# план\n\nзадачи #работа #новое'],
      ['идеи.md', '# идеи\n\nкниги #дом'],
    ];
    for (const [path, text] of edits) {
      clock.advance(1_000);
      await controller.save(path, text);
      await settle(controller);
      // The newest save sorts first in the list's order by date and is last in the state's.
      expect(controller.getState().notes.at(-1)?.path).toBe(path);
    }
    expect(whole()).toBe(0);
    expect(controller.getState().folders).toBe(folders);
    vi.restoreAllMocks();
    await expectStateIsWhole(controller, store);
  });
});

describe("the library's operations on one note", () => {
  it.each<[string, string, (controller: AppController, path: string) => Promise<unknown>]>([
    ['pinned', 'Дом/ремонт.md', (controller, path) => controller.setPinned(path, true)],
    ['pinned, then unpinned', 'Дом/ремонт.md', async (controller, path) => {
      await controller.setPinned(path, true);
      await controller.setPinned(path, false);
    }],
    ['archived', 'Работа/план.md', (controller, path) => controller.archive(path)],
    ['archived, then taken back', 'Работа/Архив/старое.md', async (controller, path) => {
      await controller.archive(path);
      await controller.archive(path, false);
    }],
    ['moved to another folder', 'Работа/отчёт.md', (controller, path) => controller.move(path, 'Дом')],
    ['moved, with the links to it rewritten', 'Дом/покупки.md', (controller, path) => controller.move(path, 'Работа')],
  ])('%s: the lists are whole once it resolves, without listing every note', async (_, path, change) => {
    const { controller, store, clock } = await opened();
    // A note linking to the one the last case moves: its text changes with the move.
    await store.write('идеи.md', '# идеи\n\nкниги [[покупки]]');
    await settle(controller);
    const whole = watchWholeRefresh(store);
    clock.advance(60_000);
    await change(controller, path);
    expect(whole()).toBe(0);
    vi.restoreAllMocks();
    await expectStateIsWhole(controller, store);
  });
});

describe('changes that take every list again', () => {
  it.each<[string, (controller: AppController, store: NoteStore) => Promise<unknown>]>([
    ['a tag renamed in several notes', (controller) => controller.renameTag('работа', 'дело')],
    ['a folder renamed', (_, store) => store.renameFolder('Дом', 'Квартира')],
    ['a new folder', (_, store) => store.createFolder('', 'Новая')],
    ['a new note in a folder not listed yet', (_, store) => store.create({ folder: 'Учёба', title: 'лекция' })],
    ['a refresh asked for without saying what changed', (controller) => controller.refresh()],
  ])('%s', async (_, change) => {
    const { controller, store } = await opened();
    const whole = watchWholeRefresh(store);
    await change(controller, store);
    await settle(controller);
    expect(whole()).toBeGreaterThan(0);
    vi.restoreAllMocks();
    await expectStateIsWhole(controller, store);
  });

  it('a note changed outside and found by a rescan', async () => {
    const { controller, store, storage, clock } = await opened();
    clock.advance(60_000);
    storage.writeSync('Дом/покупки.md', new TextEncoder().encode('# покупки\n\nмолоко #дом #рынок'));
    const whole = watchWholeRefresh(store);
    expect(await controller.rescanVault()).toBe(true);
    await settle(controller);
    expect(whole()).toBeGreaterThan(0);
    vi.restoreAllMocks();
    await expectStateIsWhole(controller, store);
    expect(controller.getState().tags.map((tag) => tag.tag)).toContain('рынок');
  });

  it('a list the state no longer holds (another vault opened meanwhile) is not stepped from', async () => {
    const { controller, store } = await opened();
    controller.patch({ notes: [] });
    await store.write('идеи.md', '# идеи\n\nновое');
    await settle(controller);
    await expectStateIsWhole(controller, store);
  });
});
