import { describe, expect, it } from 'vitest';
import { errorTextsFor } from '../../src/i18n';
import { vaultsForEachTest, queueFile } from './fake-app-host';

const ru = errorTextsFor('ru');
const vault = vaultsForEachTest();

const text = (storage: { snapshot(): Record<string, string> }, path: string) => storage.snapshot()[path];

describe('the road of one save', () => {
  it('goes from the editor text through the store to the note file and the change queue', async () => {
    const { controller, storage } = await vault();
    const path = await controller.createNote();
    expect(path).toBe('Без названия.md');
    expect(controller.getState().route).toEqual({ name: 'note', id: path });
    await controller.save(path!, '# Покупки\n\nхлеб, молоко');
    await controller.writes.settled();
    expect(text(storage, path!)).toContain('хлеб, молоко');
    expect(queueFile(storage)).toMatchObject({ version: 1, changes: [{ path, kind: 'put' }] });
    expect(controller.getState().notes.map((note) => note.title)).toEqual(['Покупки']);
    expect(controller.getState().sync.pending).toBe(1);
    expect(controller.getState().syncError).toBeNull();
  });

  it('follows the automatic rename: a later save of the old path lands on the new one', async () => {
    const { controller, storage } = await vault();
    const path = (await controller.createNote())!;
    await controller.save(path, '# Покупки\n\nхлеб');
    await controller.flushRenamesNow(true);
    expect(controller.getState().route).toEqual({ name: 'note', id: 'Покупки.md' });
    expect(controller.movedFrom(path, 'Покупки.md')).toBe(true);
    await controller.save(path, '# Покупки\n\nхлеб, сыр');
    await controller.writes.settled();
    expect(Object.keys(storage.snapshot()).filter((p) => !p.startsWith('.pernoka/'))).toEqual(['Покупки.md']);
    expect(text(storage, 'Покупки.md')).toContain('хлеб, сыр');
    expect(queueFile(storage)?.changes.map((c) => [c.path, c.kind])).toEqual([
      [path, 'delete'],
      ['Покупки.md', 'put'],
    ]);
  });

  it('follows at most 8 renames, and forgets them for a path whose file exists again', async () => {
    const { controller, storage } = await vault({ 'n0.md': '# n0' });
    for (let i = 0; i < 9; i++) controller.recentRenames.set(`n${i}.md`, `n${i + 1}.md`);
    controller.recentRenames.delete('n0.md');
    controller.recentRenames.set('gone.md', 'n1.md');
    // gone → n1 → … → n8 is eight steps; n9 lies one further.
    controller.recentRenames.set('n8.md', 'n9.md');
    expect(await controller.resolveSavePath('gone.md')).toBe('n8.md');
    storage.writeSync('gone.md', new TextEncoder().encode('# снова здесь'));
    expect(await controller.resolveSavePath('gone.md')).toBe('gone.md');
    expect(controller.recentRenames.has('gone.md')).toBe(false);
  });

  it('keeps the later of two saves of one note, whatever order their file checks answer in', async () => {
    const { controller, storage } = await vault({ 'План.md': '# План' });
    // The first save's look at the disk answers last.
    const stat = storage.stat.bind(storage);
    let calls = 0;
    storage.stat = async (path) => {
      calls++;
      if (calls === 1) await new Promise((resolve) => setTimeout(resolve, 20));
      return stat(path);
    };
    await Promise.all([controller.save('План.md', '# План\n\nпервая'), controller.save('План.md', '# План\n\nвторая')]);
    expect(text(storage, 'План.md')).toContain('вторая');
  });

  it('lands a save issued during an automatic rename on the new path, without bringing the old file back', async () => {
    const { controller, storage } = await vault();
    const path = (await controller.createNote())!;
    await controller.save(path, '# Отчёт');
    const renaming = controller.flushRenamesNow(true);
    const saving = controller.save(path, '# Отчёт\n\nготов');
    await Promise.all([renaming, saving]);
    expect(Object.keys(storage.snapshot()).filter((p) => !p.startsWith('.pernoka/'))).toEqual(['Отчёт.md']);
    expect(text(storage, 'Отчёт.md')).toContain('готов');
    expect(controller.getState().route).toEqual({ name: 'note', id: 'Отчёт.md' });
  });

  it('reports a failed write in the sync indicator with a write text, never a read text', async () => {
    const { controller, storage, toasts } = await vault({ 'a.md': '# A' });
    storage.failWriteAfter = 0;
    await controller.save('a.md', '# A\n\nправка');
    expect(controller.getState().syncError).toBe(ru.storage.writeFailed);
    expect(controller.getState().sync.state).toBe('error');
    expect(toasts).toEqual([]);
    // A successful save does not clear the earlier error.
    storage.failWriteAfter = null;
    await controller.save('a.md', '# A\n\nещё правка');
    expect(controller.getState().syncError).toBe(ru.storage.writeFailed);
  });

  it('writes the change queue beside the note: the queue file lands before the note write answers', async () => {
    const { controller, storage } = await vault({ 'a.md': '# A' });
    await controller.writes.settled();
    const rename = storage.rename.bind(storage);
    let queueLanded: () => void = () => undefined;
    const queued = new Promise<void>((resolve) => (queueLanded = resolve));
    let waited = 'not asked';
    storage.rename = async (from, to) => {
      // The note's file lands only once the queue's file is written (or gives up after a while and says so).
      if (to === 'a.md') waited = await Promise.race([queued.then(() => 'queue first'), new Promise<string>((resolve) => setTimeout(() => resolve('late'), 300))]);
      await rename(from, to);
      if (to === '.pernoka/sync-queue.json') queueLanded();
    };
    await controller.save('a.md', '# A\n\nправка');
    await controller.writes.settled();
    expect(waited).toBe('queue first');
    expect(text(storage, 'a.md')).toContain('правка');
    expect(queueFile(storage)?.changes.map((change) => [change.path, change.kind])).toEqual([['a.md', 'put']]);
  });

  it.each<[string, 'put' | 'delete' | null]>([
    ['nothing queued', null],
    ['a delete queued', 'delete'],
    ['a put queued', 'put'],
  ])('leaves the queue as it was when the note write fails before the text is on disk: %s', async (_, before) => {
    const { controller, storage } = await vault({ 'a.md': '# A' });
    if (before === 'put') controller.scheduleSync('a.md');
    if (before === 'delete') controller.scheduleDelete('a.md');
    await controller.writes.settled();
    const rename = storage.rename.bind(storage);
    storage.rename = async (from, to) => {
      if (to === 'a.md') throw new Error('EIO: сбой записи');
      return rename(from, to);
    };
    await controller.save('a.md', '# A\n\nправка');
    await controller.writes.settled();
    expect(text(storage, 'a.md')).toBe('# A');
    expect(controller.getState().syncError).not.toBeNull();
    expect(queueFile(storage)?.changes.map((change) => [change.path, change.kind]) ?? []).toEqual(before === null ? [] : [['a.md', before]]);
    expect(controller.getState().sync.pending).toBe(before === null ? 0 : 1);
  });

  it('keeps the change queued and the list showing the text on disk when the time of the file cannot be read after the write', async () => {
    const { controller, storage } = await vault({ 'a.md': '# A' });
    await controller.writes.settled();
    const rename = storage.rename.bind(storage);
    const stat = storage.stat.bind(storage);
    let noteLanded = false;
    storage.rename = async (from, to) => {
      await rename(from, to);
      if (to === 'a.md') noteLanded = true;
    };
    storage.stat = async (path) => {
      if (path === 'a.md' && noteLanded) throw new Error('EIO: сбой чтения');
      return stat(path);
    };
    await controller.save('a.md', '# A\n\nправка');
    await controller.writes.settled();
    await controller.refresh();
    expect(text(storage, 'a.md')).toContain('правка');
    expect(controller.getState().syncError).not.toBeNull();
    expect(controller.getState().notes.find((note) => note.path === 'a.md')?.body).toContain('правка');
    expect(queueFile(storage)?.changes.map((change) => [change.path, change.kind])).toEqual([['a.md', 'put']]);
  });

  it('keeps the folders, tags and trash of the state through a save that changes none of them, and follows a change of them', async () => {
    const { controller } = await vault({ 'Работа/a.md': '# A\n\n#план', 'Работа/b.md': '# B' });
    await controller.refresh();
    const before = controller.getState();
    await controller.save('Работа/a.md', '# A\n\n#план\n\nправка');
    await controller.writes.settled();
    await controller.refresh();
    const after = controller.getState();
    expect(after.notes).not.toBe(before.notes);
    expect([after.folders, after.tags, after.trash]).toEqual([before.folders, before.tags, before.trash]);
    expect(after.folders).toBe(before.folders);
    expect(after.tags).toBe(before.tags);
    expect(after.trash).toBe(before.trash);
    await controller.save('Работа/b.md', '# B\n\n#план');
    await controller.archive('Работа/a.md');
    await controller.writes.settled();
    await controller.refresh();
    const changed = controller.getState();
    expect(changed.folders.map((folder) => [folder.path, folder.count])).toEqual([['Работа', 1]]);
    expect(changed.tags).toEqual([{ tag: 'план', count: 2 }]);
  });

  it('reports an encrypted note without the vault key instead of writing it', async () => {
    const { controller, storage } = await vault({ 'Тайна.md.enc': 'PRNK…' });
    await controller.save('Тайна.md.enc', 'открытый текст');
    expect(controller.getState().syncError).toBe(ru.errors.encryptFailed);
    expect(storage.containsPlaintext('открытый текст')).toBe(false);
  });

  it('reports a save without a vault as the unavailable folder', async () => {
    const { controller } = await vault();
    controller.vault = null;
    await controller.save('a.md', 'текст');
    expect(controller.getState().syncError).toBe(ru.errors.folderUnavailable);
  });
});

describe('new notes left untouched', () => {
  it.each([
    ['nothing typed', null, false],
    ['only white space typed', '  \n\t', false],
    ['a title typed', '# Идея', true],
  ])('with %s the note is %s', async (_case, typed, kept) => {
    const { controller, storage } = await vault();
    const path = (await controller.createNote())!;
    if (typed !== null) await controller.save(path, typed);
    controller.navigate({ name: 'list' });
    await controller.writes.settled();
    expect(path in storage.snapshot()).toBe(kept);
    expect((queueFile(storage)?.changes ?? []).some((change) => change.path === path)).toBe(kept);
    expect(controller.getState().notes.some((note) => note.path === path)).toBe(kept);
  });

  it('has no file before its first words: one left untouched leaves nothing in the vault', async () => {
    const { controller, storage } = await vault();
    const path = (await controller.createNote())!;
    expect(path).toBe('Без названия.md');
    await controller.writes.settled();
    expect(Object.keys(storage.snapshot()).filter((p) => !p.startsWith('.pernoka/'))).toEqual([]);
    await controller.save(path, '');
    await controller.writes.settled();
    expect(path in storage.snapshot()).toBe(false);
    await controller.save(path, 'первые слова');
    await controller.writes.settled();
    expect(text(storage, path)).toContain('первые слова');
  });

  it('never writes its first words over a file that took its name meanwhile', async () => {
    const { controller, storage } = await vault();
    const path = (await controller.createNote())!;
    // A sync brings another device's untitled note while this one stands empty.
    storage.writeSync(path, new TextEncoder().encode('чужой текст'));
    await controller.save(path, 'мои слова');
    await controller.save(path, 'мои слова и ещё');
    await controller.writes.settled();
    expect(text(storage, path)).toBe('чужой текст');
    expect(text(storage, 'Без названия 2.md')).toContain('мои слова и ещё');
    expect(controller.getState().route).toEqual({ name: 'note', id: 'Без названия 2.md' });
    expect(controller.movedFrom(path, 'Без названия 2.md')).toBe(true);
    // Opened from the list later, the other file is edited in its own place.
    controller.openNote(path);
    await controller.save(path, 'чужой текст, дописанный');
    await controller.writes.settled();
    expect(text(storage, path)).toContain('дописанный');
  });

  it('survives `back` until the next navigation away from a note', async () => {
    const { controller, storage } = await vault();
    // A note made for a link has its file at once; one named as untitled notes are, emptied, counts as untouched.
    const path = (await controller.createNote(undefined, 'Без названия'))!;
    await controller.save(path, '');
    controller.back();
    await controller.writes.settled();
    expect(path in storage.snapshot()).toBe(true);
    controller.openNote(path);
    controller.navigate({ name: 'search' });
    await controller.writes.settled();
    expect(path in storage.snapshot()).toBe(false);
  });
});

describe('library operations', () => {
  it('gives a duplicate an id of its own, so both notes stay in the list', async () => {
    const { controller, storage } = await vault({ 'Идея.md': '---\nid: idea-1\n---\n# Идея\n\nтекст' });
    await controller.duplicate('Идея.md');
    const notes = controller.getState().notes;
    expect(notes).toHaveLength(2);
    expect(new Set(notes.map((note) => note.id)).size).toBe(2);
    const copy = notes.find((note) => note.path !== 'Идея.md')!;
    expect(controller.getState().route).toEqual({ name: 'note', id: copy.path });
    expect(text(storage, copy.path)).toContain('текст');
    expect(text(storage, 'Идея.md')).toContain('id: idea-1');
    expect(queueFile(storage)).toBeNull();
  });

  it('trashes with an undo that brings the note back and queues it again', async () => {
    const { controller, storage, toasts } = await vault({ 'a.md': '# A' });
    controller.openNote('a.md');
    await controller.trashNote('a.md');
    await controller.writes.settled();
    expect(controller.getState().route).toEqual({ name: 'list' });
    expect(controller.getState().trash).toHaveLength(1);
    expect(queueFile(storage)?.changes).toMatchObject([{ path: 'a.md', kind: 'delete' }]);
    expect(toasts.at(-1)).toMatchObject({ message: ru.errors.noteTrashed, actionLabel: ru.actions.undo });
    await toasts.at(-1)!.onAction!();
    await controller.writes.settled();
    expect(controller.getState().notes.map((note) => note.path)).toEqual(['a.md']);
    expect(queueFile(storage)?.changes).toMatchObject([{ path: 'a.md', kind: 'put' }]);
  });

  it('moves a note into a folder, follows it and queues the move', async () => {
    const { controller, storage } = await vault({ 'a.md': '# A' });
    controller.openNote('a.md');
    await controller.move('a.md', 'Архив');
    await controller.writes.settled();
    expect(controller.getState().route).toEqual({ name: 'note', id: 'Архив/a.md' });
    expect(controller.getState().lastOpened).toEqual(['Архив/a.md']);
    expect(queueFile(storage)?.changes.map((c) => [c.path, c.kind])).toEqual([
      ['a.md', 'delete'],
      ['Архив/a.md', 'put'],
    ]);
  });

  it('archives with an undo toast and restores versions with one', async () => {
    const { controller, toasts, storage } = await vault({ 'a.md': '# A\n\nсейчас' });
    await controller.archive('a.md');
    expect(controller.getState().notes[0].archived).toBe(true);
    await toasts.at(-1)!.onAction!();
    expect(controller.getState().notes[0].archived).toBe(false);
    await controller.restoreVersion('a.md', '# A\n\nраньше');
    expect(text(storage, 'a.md')).toContain('раньше');
    expect(toasts.at(-1)?.message).toBe('Версия восстановлена');
    await toasts.at(-1)!.onAction!();
    expect(text(storage, 'a.md')).toContain('сейчас');
  });
});
