// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { readRenameJournal, rewriteWikiLinks, type RenameJournal } from '../../src/notes';
import { MemoryVaultStorage, RENAME_JOURNAL_PATH, renameWorkFolderFor, writeJson, writeText } from '../../src/vault';
import { Clock, crashAfterWrites, noteFiles, openVault, reopen } from './helpers';

describe('rewriting wiki links', () => {
  it.each([
    ['see [[old#x|y]]', 'Work/old', 'see [[Plan#x|y]]'],
    ['[[Work/old]] and [[work/OLD.md|w]]', 'Work/old', '[[Plan]] and [[Plan|w]]'],
    ['[[old]] [[older]] [[Other/old]]', 'Work/old', '[[Plan]] [[older]] [[Other/old]]'],
    ['[[Ёлка]]', 'елка', '[[Plan]]'],
    ['`[[old]]` only in code', 'old', null],
    ['[[Other/old]]', 'Work/old', null],
    ['[[Work/old]]', 'old', null],
    ['no links', 'old', null],
  ])('%j, old target %j', (text, oldTarget, expected) => {
    expect(rewriteWikiLinks(text, oldTarget, 'Plan')).toBe(expected);
  });
});

describe('automatic renames', () => {
  it('moves a note to its title after the delay and rewrites the links to it, and only to it', async () => {
    const { store, storage, clock } = await openVault({
      'Work/old.md': 'draft',
      'Other/old.md': '# Other old\n',
      'links.md': 'to [[old#x|y]], [[Work/old]] and [[Other/old]]',
    });
    await store.write('Work/old.md', '# Plan\n\ntext');
    clock.advance(1999);
    expect(await store.flushRenames()).toEqual([]);
    clock.advance(1);
    expect(await store.flushRenames()).toEqual([{ from: 'Work/old.md', to: 'Work/Plan.md', renamed: true, updatedLinks: 1 }]);
    expect(noteFiles(storage)).toEqual({
      'Work/Plan.md': '# Plan\n\ntext',
      'Other/old.md': '# Other old\n',
      'links.md': 'to [[Plan#x|y]], [[Plan]] and [[Other/old]]',
    });
    expect(store.metaOf('Work/old.md')).toBeUndefined();
    expect(store.index.backlinks(store.metaOf('Work/Plan.md')!.id).map((note) => note.path)).toEqual(['links.md']);
    expect(storage.paths().filter((path) => path.startsWith('.pernoka/tmp/') || path === RENAME_JOURNAL_PATH)).toEqual([]);
  });

  it('keeps a name that already fits, numbers a taken one, and never names an encrypted note after its title', async () => {
    const { store, storage } = await openVault({ 'Plan.md': '# Plan\n', 'b.md': '# Plan\n', 'c.md.enc': new Uint8Array([1]) });
    await store.write('Plan.md', '# Plan\n');
    await store.write('b.md', '# Plan\n');
    store.scheduleRename('c.md.enc');
    const results = await store.flushRenames(true);
    expect(results.map((result) => result.to)).toEqual(['Plan 2.md']);
    expect(storage.paths().filter((path) => !path.startsWith('.pernoka/'))).toEqual(['Plan 2.md', 'Plan.md', 'c.md.enc']);
  });

  it('moves a note into a folder under its own stem, numbered when taken', async () => {
    const { store } = await openVault({ 'n.md': '# N\n', 'Work/n.md': 'there' });
    expect(await store.move('n.md', 'Work')).toEqual({ from: 'n.md', to: 'Work/n 2.md', renamed: true, updatedLinks: 0 });
    expect((await store.move('Work/n 2.md', 'Deep/er')).to).toBe('Deep/er/n 2.md');
  });

  it('follows a title change in letter case only', async () => {
    const { store, storage } = await openVault({ 'plan.md': '# Plan\n' });
    store.scheduleRename('plan.md');
    expect((await store.flushRenames(true))[0]?.to).toBe('Plan.md');
    expect(noteFiles(storage)).toEqual({ 'Plan.md': '# Plan\n' });
  });

  it('runs concurrent renames one after another', async () => {
    const { store, storage } = await openVault({ 'a.md': '# A\n', 'b.md': '# B\n', 'hub.md': '[[a]] [[b]]' });
    await Promise.all([store.renameTo('a.md', 'x.md'), store.renameTo('b.md', 'y.md'), store.move('hub.md', 'Hub')]);
    expect(noteFiles(storage)).toEqual({ 'x.md': '# A\n', 'y.md': '# B\n', 'Hub/hub.md': '[[x]] [[y]]' });
  });

  it('leaves every file as it was when a link rewrite fails halfway', async () => {
    const files = { 'old.md': '# Plan\n', 'a.md': '[[old]] a', 'b.md': '[[old]] b', 'c.md': '[[old]] c' };
    const { store, storage } = await openVault(files);
    // Six work files and two journal writes succeed, then the first rewrite, then the second fails.
    storage.failWriteOnce = 9;
    await expect(store.renameTo('old.md', 'Plan.md')).rejects.toThrow('MemoryVaultStorage: инъекция единичного сбоя записи');
    expect(noteFiles(storage)).toEqual(files);
    expect(storage.paths().some((path) => path === RENAME_JOURNAL_PATH || path.includes('/rename-'))).toBe(false);
    expect(store.metaOf('old.md')).toBeDefined();
  });
});

describe('the rename journal at open', () => {
  async function leaveJournal(storage: MemoryVaultStorage, journal: Omit<RenameJournal, 'committed'>, work: Record<string, string>) {
    for (const [name, text] of Object.entries(work)) await writeText(storage, `${renameWorkFolderFor(journal.id)}/${name}`, text);
    await writeJson(storage, RENAME_JOURNAL_PATH, { ...journal, committed: 0 });
  }

  it('rolls back a journal left by a crash and removes it with its work folder', async () => {
    const clock = new Clock();
    const storage = new MemoryVaultStorage({
      now: clock.now,
      files: { 'Plan.md': '# Plan\n', 'a.md': '[[Plan]] a', 'b.md': 'edited since', 'c.md': '[[old]] c' },
    });
    const id = 'a'.repeat(24);
    const work = renameWorkFolderFor(id);
    const steps = ['a.md', 'b.md', 'c.md'].map((path, i) => ({ path, next: `${work}/${i}.next`, prev: `${work}/${i}.prev` }));
    await leaveJournal(
      storage,
      { id, from: 'old.md', to: 'Plan.md', steps, fileRenamed: true },
      { '0.prev': '[[old]] a', '0.next': '[[Plan]] a', '1.prev': '[[old]] b', '1.next': '[[Plan]] b', '2.prev': '[[old]] c', '2.next': '[[Plan]] c' },
    );
    const store = await reopen(storage, clock);
    // A step is restored only where its file still holds the new text.
    expect(noteFiles(storage)).toEqual({ 'old.md': '# Plan\n', 'a.md': '[[old]] a', 'b.md': 'edited since', 'c.md': '[[old]] c' });
    expect(storage.paths().filter((path) => path.startsWith('.pernoka/tmp') || path === RENAME_JOURNAL_PATH)).toEqual([]);
    expect(store.metaOf('old.md')?.title).toBe('Plan');
  });

  it('moves the note back even when the journal missed its second write', async () => {
    const clock = new Clock();
    const storage = new MemoryVaultStorage({ now: clock.now, files: { 'Plan.md': '# Plan\n', 'a.md': '[[old]]' } });
    const id = 'b'.repeat(24);
    const work = renameWorkFolderFor(id);
    await leaveJournal(
      storage,
      { id, from: 'old.md', to: 'Plan.md', steps: [{ path: 'a.md', next: `${work}/0.next`, prev: `${work}/0.prev` }], fileRenamed: false },
      { '0.prev': '[[old]]', '0.next': '[[Plan]]' },
    );
    await reopen(storage, clock);
    expect(noteFiles(storage)).toEqual({ 'old.md': '# Plan\n', 'a.md': '[[old]]' });
  });

  it('ignores a journal that is not one: not JSON, no list of steps, work files elsewhere', async () => {
    for (const content of ['{not json', '{"id":"x","from":"a.md","to":"b.md","steps":{}}',
      '{"id":"x","from":"a.md","to":"b.md","steps":[{"path":"a.md","prev":"secret.md","next":"a.md"}],"fileRenamed":true}']) {
      const { storage, clock } = await openVault({ 'b.md': 'b', 'secret.md': 's' });
      storage.writeSync(RENAME_JOURNAL_PATH, new TextEncoder().encode(content));
      expect(await readRenameJournal(storage)).toBeNull();
      await reopen(storage, clock);
      expect(noteFiles(storage)).toEqual({ 'b.md': 'b', 'secret.md': 's' });
    }
  });

  it('replays a rename chain interrupted by a crash: the note keeps its last good name and links', async () => {
    const { store, storage, clock } = await openVault({ 'a.md': 'draft', 'links.md': 'see [[a]]' });
    await store.write('a.md', '# B\n');
    clock.advance(2000);
    await store.flushRenames();
    await store.write('B.md', '# C\n');
    clock.advance(1000);
    await store.write('B.md', '# D\n');
    clock.advance(1999);
    expect(await store.flushRenames()).toEqual([]);
    clock.advance(1);
    // The crash comes at the journal's second write: after the move, before the links are rewritten.
    const crash = crashAfterWrites(storage, 3);
    // The failed rename is told and the run goes on.
    const failed: string[] = [];
    expect(await store.flushRenames(false, (path) => failed.push(path))).toEqual([]);
    expect(failed).toEqual(['B.md']);
    const image = crash.image()!;
    expect(image.paths()).toContain(RENAME_JOURNAL_PATH);
    expect(noteFiles(image)).toEqual({ 'D.md': '# D\n', 'links.md': 'see [[B]]' });
    await reopen(image, clock);
    expect(noteFiles(image)).toEqual({ 'B.md': '# D\n', 'links.md': 'see [[B]]' });
    expect(image.paths()).not.toContain(RENAME_JOURNAL_PATH);
  });
});
