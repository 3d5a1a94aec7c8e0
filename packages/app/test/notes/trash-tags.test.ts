// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { TRASH_RETENTION_MS } from '../../src/notes';
import { TRASH_INDEX_PATH, readJson } from '../../src/vault';
import { noteFiles, openVault, reopen, serviceFiles } from './helpers';

describe('the trash', () => {
  it('moves a note aside and brings it back, under a new name when the old one was taken', async () => {
    const { store, storage, clock } = await openVault({ 'Work/a.md': 'plain a' });
    await store.setPinned('Work/a.md', true);
    const undo = await store.trash('Work/a.md');
    expect([undo.message, undo.actionLabel]).toEqual(['Заметка в корзине', 'Отменить']);
    const [entry] = store.listTrash();
    expect(entry).toMatchObject({ originalPath: 'Work/a.md', deletedAt: clock.t, title: 'a' });
    expect(entry.trashPath).toBe(`.pernoka/trash/${entry.id}__a.md`);
    expect(entry.id).toMatch(/^[0-9a-f]{24}$/);
    expect(store.notes()).toEqual([]);
    expect(await readJson(storage, TRASH_INDEX_PATH)).toEqual([entry]);

    await undo.onAction();
    expect(store.metaOf('Work/a.md')?.pinned).toBe(true);

    await store.trash('Work/a.md');
    await store.write('Work/a.md', 'a newer note');
    expect(await store.restore(store.listTrash()[0].id)).toBe('Work/a 2.md');
    expect(noteFiles(storage)).toEqual({ 'Work/a.md': 'a newer note', 'Work/a 2.md': 'plain a' });
    expect(store.listTrash()).toEqual([]);
    expect(await store.restore('nothing-like-it')).toBeNull();
    await expect(store.trash('missing.md')).rejects.toThrow();
    expect(store.listTrash()).toEqual([]);
  });

  it('purges entries older than 30 days, or all of them', async () => {
    const { store, storage, clock } = await openVault({ 'old.md': 'o', 'new.md': 'n', 'mid.md': 'm' });
    await store.trash('old.md');
    clock.advance(TRASH_RETENTION_MS);
    await store.trash('mid.md');
    clock.advance(1);
    await store.trash('new.md');
    expect(store.listTrash().map((entry) => entry.originalPath)).toEqual(['new.md', 'mid.md', 'old.md']);
    expect(await store.purgeTrash()).toBe(1);
    expect(store.listTrash().map((entry) => entry.originalPath)).toEqual(['new.md', 'mid.md']);
    expect(await store.purgeTrash(true)).toBe(2);
    expect(serviceFiles(storage, 'trash/')).toEqual(['.pernoka/trash/index.json']);
  });

  it('finds trashed files again when the trash index is damaged, and follows no entry outside the trash', async () => {
    const { store, storage, clock } = await openVault({ 'a.md': '# A\n', 'keep.md': 'keep' });
    await store.trash('a.md');
    const trashed = store.listTrash()[0];
    storage.writeSync(TRASH_INDEX_PATH, new TextEncoder().encode('{damaged'));
    const recovered = await reopen(storage, clock);
    expect(recovered.listTrash()).toMatchObject([{ id: trashed.id, originalPath: 'a.md', trashPath: trashed.trashPath, title: 'a' }]);
    expect(await recovered.restore(trashed.id)).toBe('a.md');

    const outside = [{ id: 'x'.repeat(24), originalPath: 'keep.md', trashPath: 'keep.md', deletedAt: 0, title: 'keep' }];
    storage.writeSync(TRASH_INDEX_PATH, new TextEncoder().encode(JSON.stringify(outside)));
    const guarded = await reopen(storage, clock);
    expect(guarded.listTrash()).toEqual([]);
    await guarded.purgeTrash(true);
    expect(noteFiles(storage)['keep.md']).toBe('keep');
  });
});

describe('tags', () => {
  it('replaces a tag where it stands as a tag, nested tags included, case-sensitively', async () => {
    const { store, storage, clock } = await openVault({
      'a.md': '#a #ab x#a #a-b #a/c (#a) #A',
      'b.md': 'nothing',
      'c.md.enc': new Uint8Array([1]),
    });
    const before = store.metaOf('a.md')!.updatedAt;
    clock.advance(1000);
    expect(await store.replaceTag('#a', ' b ')).toBe(1);
    expect(storage.snapshot()['a.md']).toBe('#b #ab x#a #a-b #b/c (#b) #A');
    expect(store.metaOf('a.md')!.updatedAt).toBe(before);
    expect(store.pendingRenames.size).toBe(0);
    expect(await store.replaceTag('a', 'a')).toBe(0);
    expect(await store.replaceTag('', 'x')).toBe(0);
  });

  it('leaves a "#" inside a wiki link as written: it names a heading there', async () => {
    const { store, storage } = await openVault({
      'a.md': '#work [[#work]] [[Plans#work]] [[Plans #work|alias]] ![[#work]] #work',
    });
    expect(await store.replaceTag('work', 'job')).toBe(1);
    expect(storage.snapshot()['a.md']).toBe('#job [[#work]] [[Plans#work]] [[Plans #work|alias]] ![[#work]] #job');
  });

  it('answers the count with an undo that renames the tag back', async () => {
    const { store, storage } = await openVault({ 'a.md': '#work', 'b.md': '#work/plans', 'c.md': 'none' }, { locale: 'en' });
    const renamed = await store.renameTag('work', 'job');
    expect(renamed?.changed).toBe(2);
    expect([renamed?.undo.message, renamed?.undo.actionLabel]).toEqual(['Renamed in 2 notes', 'Undo']);
    await renamed?.undo.onAction();
    expect(noteFiles(storage)).toEqual({ 'a.md': '#work', 'b.md': '#work/plans', 'c.md': 'none' });
    expect(await store.renameTag('missing', 'x')).toBeNull();

    const ru = await openVault({ 'a.md': '#t' });
    expect((await ru.store.renameTag('t', 'u'))?.undo.message).toBe('Переименовано в 1 заметке');
  });
});
