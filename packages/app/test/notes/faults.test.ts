// @vitest-environment node
/**
 * Crash and failure injection: every write of an operation fails in turn from
 * the k-th on. Two images of the vault are opened afresh and checked: the one of
 * the crash (taken when the first write failed) and the one the failing
 * operation left behind. Nothing may be lost or doubled, links must agree with
 * the names, and the rename journal must be gone after the open.
 */
import { describe, expect, it } from 'vitest';
import type { NoteStore } from '../../src/notes';
import { MemoryVaultStorage, RENAME_JOURNAL_PATH, TRASH_FOLDER, TRASH_INDEX_PATH, utf8Decode } from '../../src/vault';
import { Clock, crashAfterWrites, noteFiles, reopen } from './helpers';

const OPTIONS = { persistDelayMs: 1e9 };
const PICTURE = new Uint8Array([137, 80, 78, 71, 0, 7, 7]);

interface Scenario {
  files: Record<string, string | Uint8Array>;
  /** Runs before the failures are armed. */
  setup?: (store: NoteStore, clock: Clock) => Promise<void>;
  run: (store: NoteStore) => Promise<unknown>;
  /** Every marker must be in exactly one file of the vault (trash included). */
  markers: string[];
  /** What must hold of the reopened vault beyond the common invariants. */
  check: (files: Record<string, string>, store: NoteStore) => void;
}

function filesHolding(storage: MemoryVaultStorage, marker: string): string[] {
  return storage.paths().filter((path) => {
    if (path === TRASH_INDEX_PATH || (path.startsWith('.pernoka/') && !path.startsWith(`${TRASH_FOLDER}/`))) return false;
    return utf8Decode(storage.files.get(path)!.data).includes(marker);
  });
}

async function checkImage(image: MemoryVaultStorage, clock: Clock, scenario: Scenario, label: string): Promise<void> {
  const store = await reopen(image, clock, OPTIONS);
  expect(image.paths(), label).not.toContain(RENAME_JOURNAL_PATH);
  for (const marker of scenario.markers) expect(filesHolding(image, marker), `${label}: ${marker}`).toHaveLength(1);
  const listed = store.notes().map((note) => note.path).sort();
  expect(listed, label).toEqual(Object.keys(noteFiles(image)).filter((path) => path.endsWith('.md')).sort());
  const trashed = image.paths().filter((path) => path.startsWith(`${TRASH_FOLDER}/`) && path !== TRASH_INDEX_PATH);
  expect(store.listTrash().map((entry) => entry.trashPath).sort(), label).toEqual(trashed);
  scenario.check(noteFiles(image), store);
}

async function prepared(scenario: Scenario): Promise<{ storage: MemoryVaultStorage; store: NoteStore; clock: Clock }> {
  const clock = new Clock();
  const storage = new MemoryVaultStorage({ now: clock.now, files: scenario.files });
  const store = await reopen(storage, clock, OPTIONS);
  await scenario.setup?.(store, clock);
  return { storage, store, clock };
}

async function runTable(scenario: Scenario): Promise<number> {
  const dry = await prepared(scenario);
  const before = dry.storage.stats.writes;
  await scenario.run(dry.store);
  const writes = dry.storage.stats.writes - before;
  await checkImage(dry.storage.clone(), dry.clock, scenario, 'no failure');
  for (let k = 0; k <= writes; k++) {
    const { storage, store, clock } = await prepared(scenario);
    const crash = crashAfterWrites(storage, k);
    await scenario.run(store).catch(() => undefined);
    const atCrash = crash.image();
    if (atCrash !== null) await checkImage(atCrash, clock, scenario, `crash at write ${k}`);
    await checkImage(storage.clone(), clock, scenario, `failure from write ${k}`);
  }
  return writes;
}

/** The link texts must name the note where it is. */
function linksFollow(files: Record<string, string>, expected: Record<string, Record<string, string>>): void {
  const state = Object.keys(expected).find((path) => path in files);
  expect(state, `none of ${Object.keys(expected)} exists`).toBeDefined();
  for (const [path, text] of Object.entries(expected[state!])) expect(files[path]).toBe(text);
}

describe('fault injection', () => {
  it('save: the note is wholly its old or its new text', async () => {
    const writes = await runTable({
      files: { 'a.md': 'NOTE-A old' },
      run: (store) => store.write('a.md', 'NOTE-A new'),
      markers: ['NOTE-A'],
      check: (files) => expect(['NOTE-A old', 'NOTE-A new']).toContain(files['a.md']),
    });
    expect(writes).toBe(1);
  });

  it('automatic rename with link rewriting: the name and every link change together', async () => {
    const writes = await runTable({
      files: {
        'Work/old.md': '# Plan\n\nNOTE-P',
        'l1.md': 'NOTE-L1 [[old]]',
        'l2.md': 'NOTE-L2 [[Work/old|x]]',
        'Other/old.md': 'NOTE-O',
        'l3.md': 'NOTE-L3 [[Other/old]]',
      },
      setup: async (store, clock) => {
        store.scheduleRename('Work/old.md');
        clock.advance(store.renameDelayMs);
      },
      run: (store) => store.flushRenames(),
      markers: ['NOTE-P', 'NOTE-L1', 'NOTE-L2', 'NOTE-O', 'NOTE-L3'],
      check: (files) => {
        linksFollow(files, {
          'Work/old.md': { 'l1.md': 'NOTE-L1 [[old]]', 'l2.md': 'NOTE-L2 [[Work/old|x]]' },
          'Work/Plan.md': { 'l1.md': 'NOTE-L1 [[Plan]]', 'l2.md': 'NOTE-L2 [[Plan|x]]' },
        });
        expect(files['l3.md']).toBe('NOTE-L3 [[Other/old]]');
      },
    });
    expect(writes).toBe(8);
  });

  it('trash: the note is in its place or in the trash with its entry', async () => {
    await runTable({
      files: { 'a.md': 'NOTE-A', 'b.md': 'NOTE-B' },
      run: (store) => store.trash('a.md'),
      markers: ['NOTE-A', 'NOTE-B'],
      check: (files, store) => expect('a.md' in files).toBe(store.listTrash().length === 0),
    });
  });

  it('restore: the note is back or still in the trash with its entry', async () => {
    await runTable({
      files: { 'a.md': 'NOTE-A', 'b.md': 'NOTE-B' },
      setup: async (store) => void (await store.trash('a.md')),
      run: (store) => store.restore(store.listTrash()[0].id),
      markers: ['NOTE-A', 'NOTE-B'],
      check: (files, store) => expect('a.md' in files).toBe(store.listTrash().length === 0),
    });
  });

  it('folder move: every note and file once, links agreeing with where the note is', async () => {
    await runTable({
      files: { 'A/n.md': 'NOTE-N', 'A/sub/m.md': 'NOTE-M', 'A/pic.png': PICTURE, 'l.md': 'NOTE-L [[A/n]]' },
      run: (store) => store.moveFolder('A', 'Z'),
      markers: ['NOTE-N', 'NOTE-M', 'NOTE-L', '\u0007\u0007'],
      check: (files) =>
        linksFollow(files, { 'A/n.md': { 'l.md': 'NOTE-L [[A/n]]' }, 'Z/A/n.md': { 'l.md': 'NOTE-L [[n]]' } }),
    });
  });

  it('folder delete into the trash: every note and file once, in place or in the trash', async () => {
    await runTable({
      files: { 'A/n.md': 'NOTE-N', 'A/sub/m.md': 'NOTE-M', 'A/pic.png': PICTURE, 'b.md': 'NOTE-B' },
      run: (store) => store.deleteFolder('A'),
      markers: ['NOTE-N', 'NOTE-M', 'NOTE-B', '\u0007\u0007'],
      check: () => undefined,
    });
  });

  it('folder delete into the parent: every note and file once', async () => {
    await runTable({
      files: { 'P/A/n.md': 'NOTE-N', 'P/A/sub/m.md': 'NOTE-M', 'P/A/pic.png': PICTURE, 'l.md': 'NOTE-L [[P/A/n]]' },
      run: (store) => store.deleteFolder('P/A', 'notes-to-parent'),
      markers: ['NOTE-N', 'NOTE-M', 'NOTE-L', '\u0007\u0007'],
      check: (files) =>
        linksFollow(files, { 'P/A/n.md': { 'l.md': 'NOTE-L [[P/A/n]]' }, 'P/n.md': { 'l.md': 'NOTE-L [[n]]' } }),
    });
  });
});
