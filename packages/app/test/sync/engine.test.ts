// @vitest-environment node
import { NoteDoc, PreconditionFailed, SyncEngine, SyncError, type SyncBackend } from '../../src/sync';
import { MemoryBackend } from './memory-backend';
import { SYNC_STATE_PATH, crdtLogPathFor, fnv1a32, readJson, utf8Encode, writeJson } from '../../src/vault';
import { VersionStore } from '../../src/notes/versions';
import { decode, testDevice } from './helpers';

const texts = {
  offline: 'Оффлайн · всё сохранено локально',
  unreachable: 'Не удалось соединиться с облаком · Повторить',
  syncFailed: 'Не удалось синхронизировать · Повторить',
  looksEmpty:
    'Папка с заметками сейчас пуста, хотя в ней были файлы. Ничего не удаляем из облака — проверьте доступ к папке',
  bothKept: 'Заметка менялась на двух устройствах. Обе версии сохранены',
  merged: 'Версии объединены · История',
  targetIncomplete:
    'В хранилище синхронизации не нашлось многих файлов, которые там были. Здесь ничего не удаляем — файлы отправлены туда снова',
};

/** A backend that counts its calls by operation. */
function counted(backend: SyncBackend): SyncBackend & { calls: string[] } {
  const calls: string[] = [];
  return {
    id: backend.id,
    title: backend.title,
    origin: backend.origin,
    calls,
    list: () => (calls.push('list'), backend.list()),
    get: (path) => (calls.push(`get ${path}`), backend.get(path)),
    put: (path, data, ifMatch) => (calls.push(`put ${path}`), backend.put(path, data, ifMatch)),
    remove: (path) => (calls.push(`remove ${path}`), backend.remove(path)),
  };
}

const remoteText = async (backend: MemoryBackend, path: string) => decode((await backend.get(path))?.data);

describe('a sync run', () => {
  it('pushes new files, then costs one listing and no other request when nothing changed', async () => {
    const backend = counted(new MemoryBackend());
    const a = testDevice(backend, { files: { 'a.md': 'A', 'Images/p.png': 'png', 'x.html': '<p>' } });
    const first = await a.engine.sync();
    expect(first).toMatchObject({ state: 'synced', pushed: 2, pulled: 0, ignored: [], pending: 0, bytes: 4 });
    backend.calls.length = 0;
    const again = await a.engine.sync();
    expect(again).toMatchObject({ state: 'synced', pushed: 0, pulled: 0, merged: 0, conflicts: 0 });
    expect(backend.calls).toEqual(['list']);
    const saved = (await readJson(a.storage, SYNC_STATE_PATH)) as { remotes: Record<string, { entries: object }> };
    expect(Object.keys(saved.remotes['memory:memory'].entries).sort()).toEqual(['Images/p.png', 'a.md']);
  });

  it('is single flight: calls during a run answer that run', async () => {
    const a = testDevice(new MemoryBackend(), { files: { 'a.md': 'A' } });
    const [one, two] = [a.engine.sync(), a.engine.sync()];
    expect(one).toBe(two);
    await one;
    expect(a.engine.sync()).not.toBe(one);
  });

  it('holds deletions while the vault is empty though it held more than two synced files', async () => {
    const backend = new MemoryBackend();
    const a = testDevice(backend, { files: { '1.md': '1', '2.md': '2', '3.md': '3' } });
    await a.engine.sync();
    await a.remove('1.md');
    await a.remove('2.md');
    await a.storage.remove('3.md');
    await a.storage.remove(SYNC_STATE_PATH);
    const held = await a.engine.sync();
    expect(held).toMatchObject({ state: 'error', error: texts.looksEmpty, messages: [texts.looksEmpty], pulled: 1 });
    expect(backend.files.size).toBe(3);
    // What the target holds without a queued deletion comes back; queued deletions stay queued.
    expect(await a.text('3.md')).toBe('3');
    expect(await a.text('1.md')).toBeNull();
    expect(a.queue.size).toBe(2);
    expect(await a.storage.read(SYNC_STATE_PATH)).not.toBeNull();
  });

  it('does not hold deletions with two or fewer synced files', async () => {
    const backend = new MemoryBackend();
    const a = testDevice(backend, { files: { '1.md': '1', '2.md': '2' } });
    await a.engine.sync();
    await a.remove('1.md');
    await a.remove('2.md');
    expect(await a.engine.sync()).toMatchObject({ state: 'synced', pending: 0 });
    expect(backend.files.size).toBe(0);
  });

  it.each([
    ['without a queued deletion it is pulled back', false, 'A', 1],
    ['with a queued deletion it is removed on the target', true, null, 0],
  ])('a file deleted here and still on the target: %s', async (_name, queued, text, onTarget) => {
    const backend = new MemoryBackend();
    const a = testDevice(backend, { files: { 'a.md': 'A', 'b.md': 'B' } });
    await a.engine.sync();
    if (queued) await a.remove('a.md');
    else await a.storage.remove('a.md');
    await a.engine.sync();
    expect(await a.text('a.md')).toBe(text);
    expect(backend.files.has('a.md')).toBe(onTarget === 1);
  });

  it('brings back a file deleted here whose target version was written elsewhere since, instead of removing it', async () => {
    const backend = new MemoryBackend();
    const a = testDevice(backend, { files: { 'a.md': 'A', 'b.md': 'B' } });
    await a.engine.sync();
    await backend.put('a.md', utf8Encode('A, edited on the phone'));
    await a.remove('a.md');
    expect(await a.engine.sync()).toMatchObject({ pulled: 1, pending: 0 });
    expect(await a.text('a.md')).toBe('A, edited on the phone');
    expect(backend.files.has('a.md')).toBe(true);
  });

  describe('a file the target no longer lists, on a target that reports no removals', () => {
    async function synced(files: Record<string, string>) {
      const backend = new MemoryBackend();
      const calls = counted(backend);
      const a = testDevice(calls, { files });
      await a.engine.sync();
      return { backend, calls, a };
    }

    it('went to the trash here when it was unchanged, and a rename elsewhere leaves no old name', async () => {
      const { backend, calls, a } = await synced({ 'Папка/План.md': 'план', 'b.md': 'B', 'c.md': 'C', 'd.md': 'D' });
      // Another device renamed the note: the target holds the new name only.
      await backend.put('Папка/План на неделю.md', utf8Encode('план'));
      await backend.remove('Папка/План.md');
      const result = await a.engine.sync();
      expect(result).toMatchObject({ state: 'synced', removed: 1, pushed: 0, pulled: 1, messages: [] });
      expect(await a.text('Папка/План.md')).toBeNull();
      expect(a.vault.trashed).toEqual(['Папка/План.md']);
      expect(await a.text('Папка/План на неделю.md')).toBe('план');
      expect(backend.files.has('Папка/План.md')).toBe(false);
      calls.calls.length = 0;
      expect(await a.engine.sync()).toMatchObject({ pushed: 0, pulled: 0 });
      expect(calls.calls).toEqual(['list']);
    });

    it('stays and goes up again when it changed here since', async () => {
      const { backend, a } = await synced({ 'a.md': 'A', 'b.md': 'B', 'c.md': 'C' });
      await backend.remove('a.md');
      await a.storage.write('a.md', utf8Encode('A, edited here'));
      const result = await a.engine.sync();
      expect(result).toMatchObject({ pushed: 1, messages: ['Эту заметку удалили на другом устройстве, но здесь она изменилась — оставили'] });
      expect(result.removed).toBeUndefined();
      expect(await remoteText(backend, 'a.md')).toBe('A, edited here');
      expect(a.vault.trashed).toEqual([]);
    });

    it('is not sent back when another device removed it between the listing and the read that checks an etag of whole seconds', async () => {
      const backend = new MemoryBackend();
      let removeAfterListing: string | null = null;
      // A time in whole seconds (as nginx lists it) names no version for certain: files are read to tell.
      const seconds: SyncBackend = {
        id: backend.id,
        title: backend.title,
        origin: backend.origin,
        list: async () => {
          const listing = await backend.list();
          if (removeAfterListing !== null) await backend.remove(removeAfterListing);
          removeAfterListing = null;
          return listing;
        },
        get: async (path) => {
          const got = await backend.get(path);
          return got === null ? null : { ...got, uncertain: true };
        },
        put: async (path, data, ifMatch) => ({ ...(await backend.put(path, data, ifMatch)), uncertain: true }),
        remove: (path) => backend.remove(path),
      };
      const a = testDevice(seconds, { files: { 'a.md': 'A', 'b.md': 'B', 'c.md': 'C', 'd.md': 'D' } });
      await a.engine.sync();
      await a.engine.sync();
      removeAfterListing = 'a.md';
      expect(await a.engine.sync()).toMatchObject({ state: 'synced', pushed: 0, pulled: 0 });
      expect(backend.files.has('a.md')).toBe(false);
      // The next listing shows the removal: the unchanged file goes to the trash here.
      expect(await a.engine.sync()).toMatchObject({ state: 'synced', removed: 1, pushed: 0 });
      expect(a.vault.trashed).toEqual(['a.md']);
      expect(backend.files.has('a.md')).toBe(false);
    });

    it.each([
      ['most of the synced files are missing', (backend: MemoryBackend) => ['a.md', 'b.md'].forEach((path) => backend.files.delete(path)), false],
      ['the listing left a folder out', (backend: MemoryBackend) => {
        backend.files.delete('a.md');
        backend.partialListings = true;
      }, false],
      ['half of them are missing (not more)', (backend: MemoryBackend) => ['a.md', 'b.md'].forEach((path) => backend.files.delete(path)), true],
    ])('removes nothing and pushes the files again when %s', async (_name, change, removes) => {
      const files: Record<string, string> = { 'a.md': 'A', 'b.md': 'B', 'c.md': 'C' };
      if (removes) files['d.md'] = 'D';
      const backend = new MemoryBackend();
      const a = testDevice(backend, { files });
      await a.engine.sync();
      change(backend);
      const result = await a.engine.sync();
      if (removes) {
        expect(result).toMatchObject({ removed: 2, pushed: 0 });
        expect(a.vault.trashed.sort()).toEqual(['a.md', 'b.md']);
      } else {
        expect(result.removed).toBeUndefined();
        expect(result.messages).toEqual([texts.targetIncomplete]);
        expect(a.vault.trashed).toEqual([]);
        expect(await remoteText(backend, 'a.md')).toBe('A');
      }
    });
  });

  it('remembers equal bytes met for the first time without moving anything', async () => {
    const backend = counted(new MemoryBackend());
    await backend.put('a.md', utf8Encode('same'));
    const a = testDevice(backend, { files: { 'a.md': 'same' } });
    backend.calls.length = 0;
    expect(await a.engine.sync()).toMatchObject({ pushed: 0, pulled: 0, merged: 0, conflicts: 0, messages: [] });
    expect(backend.calls).toEqual(['list', 'get a.md']);
  });

  it('keeps the target’s copy of a note first met there as a place copy', async () => {
    const backend = new MemoryBackend({ title: 'Облако Пернок' });
    await backend.put('План.md', utf8Encode('там'));
    const a = testDevice(backend, { files: { 'План.md': 'здесь' } });
    const result = await a.engine.sync();
    expect(result).toMatchObject({ conflicts: 1, messages: [texts.bothKept] });
    expect(await a.text('План (конфликт, Облако Пернок).md')).toBe('там');
    expect(await remoteText(backend, 'План.md')).toBe('здесь');
    // The copy is pushed by the next run.
    expect(await a.engine.sync()).toMatchObject({ pushed: 1, conflicts: 0 });
  });

  it('leaves a queued change of a file that exists nowhere, and drops changes of paths it does not sync', async () => {
    const a = testDevice(new MemoryBackend());
    await a.queue.enqueue('ghost.md', 'put');
    await a.queue.enqueue('page.html', 'put');
    await a.queue.enqueue('.pernoka/index.json', 'put');
    const result = await a.engine.sync();
    expect(result).toMatchObject({ state: 'syncing', pending: 1 });
    expect(result.ignored.sort()).toEqual(['.pernoka/index.json', 'page.html']);
    expect(a.queue.has('ghost.md')).toBe(true);
  });

  it.each([
    ['unreachable while offline', new SyncError('x', 'unreachable'), false, 'offline', texts.offline],
    ['unreachable while online', new SyncError('x', 'unreachable'), true, 'error', texts.unreachable],
    ['refused credentials', new SyncError('Сервер не принял логин или пароль', 'auth'), true, 'error', 'Сервер не принял логин или пароль'],
    ['a failure without a text', new Error(''), true, 'error', texts.syncFailed],
  ])('a listing that fails (%s) ends the run with nothing written', async (_name, failure, online, state, text) => {
    const backend = new MemoryBackend();
    backend.list = () => Promise.reject(failure);
    const a = testDevice(backend, { files: { 'a.md': 'A' }, isOnline: () => online });
    await a.queue.enqueue('a.md');
    const result = await a.engine.sync();
    expect(result).toMatchObject({ state, error: text, messages: [text], lastSyncAt: null, pending: 1 });
    expect(await a.storage.read(SYNC_STATE_PATH)).toBeNull();
  });

  it('reports a failing path and goes on with the others', async () => {
    const backend = new MemoryBackend();
    const put = backend.put.bind(backend);
    backend.put = (path, data, ifMatch) => (path === 'b.md' ? Promise.reject(new Error('disk full')) : put(path, data, ifMatch));
    const a = testDevice(backend, { files: { 'a.md': 'A', 'b.md': 'B', 'c.md': 'C' } });
    await a.queue.enqueue('b.md');
    const result = await a.engine.sync();
    expect(result).toMatchObject({ state: 'error', error: texts.syncFailed, messages: [texts.syncFailed], pushed: 2, pending: 1 });
    expect(result.lastSyncAt).not.toBeNull();
  });

  it('reports sizes and times only after the first run has read the state', async () => {
    const a = testDevice(new MemoryBackend(), { files: { 'a.md': 'A' } });
    const entry = { etag: 'e', baseHash: 1, syncedAt: 1, size: 10 };
    await writeJson(a.storage, SYNC_STATE_PATH, { version: 2, remotes: { 'memory:memory': { lastSyncAt: 5, entries: { 'a.md': entry } } } });
    expect(a.engine.status()).toMatchObject({ lastSyncAt: null, bytes: 0 });
    await a.engine.load();
    expect(a.engine.status()).toMatchObject({ lastSyncAt: 5, bytes: 10 });
  });
});

describe('changes on both sides', () => {
  async function twoDevices(files: Record<string, string>) {
    const backend = new MemoryBackend();
    const a = testDevice(backend, { files, deviceName: 'laptop' });
    await a.engine.sync();
    const b = testDevice(backend, { deviceName: 'phone' });
    await b.engine.sync();
    return { backend, a, b };
  }

  it('merges two notes line by line, says so once, and keeps the merge in the history', async () => {
    const { backend, a, b } = await twoDevices({ 'x.md': 'a\nb\nc\nd\ne', 'y.md': '1\n2\n3\n4' });
    await a.save('x.md', 'a\nB\nc\nd\ne');
    await a.save('y.md', 'one\n2\n3\n4');
    await a.engine.sync();
    await b.save('x.md', 'a\nb\nc\nD\ne');
    await b.save('y.md', '1\n2\n3\nfour');
    const result = await b.engine.sync();
    expect(result).toMatchObject({ merged: 2, conflicts: 0, messages: [texts.merged], pending: 0 });
    expect(await b.text('x.md')).toBe('a\nB\nc\nD\ne');
    expect(await remoteText(backend, 'y.md')).toBe('one\n2\n3\nfour');
    const history = await new VersionStore(b.storage).list('x');
    expect(history[0]).toMatchObject({ source: 'phone', merged: true, body: 'a\nB\nc\nD\ne' });
    await a.engine.sync();
    expect(await a.text('x.md')).toBe('a\nB\nc\nD\ne');
  });

  it('counts a conflicting line merge in both counters and keeps the target’s text as a version', async () => {
    const { a, b } = await twoDevices({ 'x.md': 'a\nb\nc' });
    b.vault.ids.set('x.md', 'note-x');
    await a.save('x.md', 'a\nX\nc');
    await a.engine.sync();
    await b.save('x.md', 'a\nY\nc');
    expect(await b.engine.sync()).toMatchObject({ merged: 1, conflicts: 1 });
    expect(await b.text('x.md')).toBe('a\nY\nc');
    const history = await new VersionStore(b.storage).list('note-x');
    expect(history.map((v) => [v.source, v.merged, v.body])).toEqual(
      expect.arrayContaining([
        ['remote', false, 'a\nX\nc'],
        ['phone', true, 'a\nY\nc'],
      ]),
    );
  });

  it('merges through the CRDT logs when both sides hold the note’s log, by lines when only the target does', async () => {
    const backend = new MemoryBackend();
    await backend.put(crdtLogPathFor('x'), NoteDoc.fromMarkdown('встреча в среду', 'tablet').encodeState());
    await backend.put('x.md', utf8Encode('встреча в среду'));
    const a = testDevice(backend, { deviceName: 'laptop' });
    const b = testDevice(backend, { deviceName: 'phone' });
    await a.engine.sync();
    await b.engine.sync();
    await a.save('x.md', 'встреча в среду утром');
    await a.engine.sync();
    // The same line edited on both sides: the line merge would conflict, the CRDT keeps both edits.
    await b.save('x.md', 'большая встреча в среду');
    expect(await b.engine.sync()).toMatchObject({ merged: 1, conflicts: 0 });
    expect(await b.text('x.md')).toBe('большая встреча в среду утром');
    // The merged log goes to the target with the next run, and the other side takes it.
    await b.engine.sync();
    await a.engine.sync();
    expect(decode(await a.storage.read(crdtLogPathFor('x')))).toBe(decode(await b.storage.read(crdtLogPathFor('x'))));

    const c = testDevice(backend, { deviceName: 'tablet 2', files: { 'x.md': 'большая встреча в среду утром' } });
    await c.engine.sync();
    await c.storage.remove(crdtLogPathFor('x'));
    await a.save('x.md', 'большая встреча в среду утром!');
    await a.engine.sync();
    await c.save('x.md', 'Большая встреча в среду утром');
    expect(await c.engine.sync()).toMatchObject({ merged: 1, conflicts: 1 });
    expect(await c.text('x.md')).toBe('Большая встреча в среду утром');
  });

  it('keeps both texts in the history when the logs merge one line from both sides', async () => {
    const backend = new MemoryBackend();
    await backend.put(crdtLogPathFor('x'), NoteDoc.fromMarkdown('# T\n[1]', 'tablet').encodeState());
    await backend.put('x.md', utf8Encode('# T\n[1]'));
    const a = testDevice(backend, { deviceName: 'laptop' });
    const b = testDevice(backend, { deviceName: 'phone' });
    await a.engine.sync();
    await b.engine.sync();
    await a.save('x.md', '# T');
    await a.engine.sync();
    await b.save('x.md', '# T\n[2]');
    await b.engine.sync();
    const merged = await b.text('x.md');
    expect(merged).not.toContain('[2]');
    const bodies = (await new VersionStore(b.storage).list('x')).map((v) => [v.source, v.body]);
    expect(bodies).toEqual(expect.arrayContaining([['remote', '# T'], ['local', '# T\n[2]'], ['phone', merged]]));
  });

  it('answers a changed target under an expected etag with a merge', async () => {
    const { backend, a } = await twoDevices({ 'x.md': 'a\nb\nc' });
    await a.save('x.md', 'A\nb\nc');
    const put = backend.put.bind(backend);
    let raced = false;
    backend.put = async (path, data, ifMatch) => {
      if (!raced && ifMatch !== undefined) {
        raced = true;
        await put(path, utf8Encode('a\nb\nC'));
        throw new PreconditionFailed(path, 'new');
      }
      return put(path, data, ifMatch);
    };
    expect(await a.engine.sync()).toMatchObject({ merged: 1, pushed: 0 });
    expect(await remoteText(backend, 'x.md')).toBe('A\nb\nC');
  });

  it.each([
    ['an encrypted note', 'Дневник.md.enc', 'Дневник (конфликт, устройство laptop).md.enc', 'Дневник (конфликт, устройство laptop) 2.md.enc'],
    ['an attachment', 'Images/фото.png', 'Images/фото (конфликт, устройство laptop).png', 'Images/фото (конфликт, устройство laptop) 2.png'],
  ])('keeps both versions of %s, never over an earlier copy', async (_name, path, copy, second) => {
    const { backend, a, b } = await twoDevices({ [path]: 'v0' });
    for (const round of ['1', '2']) {
      await b.save(path, `b${round}`);
      await b.engine.sync();
      await a.save(path, `a${round}`);
      expect(await a.engine.sync()).toMatchObject({ conflicts: 1, messages: [texts.bothKept] });
    }
    expect(await a.text(copy)).toBe('b1');
    expect(await a.text(second)).toBe('b2');
    expect(await remoteText(backend, path)).toBe('a2');
  });

  it.each([
    ['a pull', 'a\nb\nc', 'a\nB\nc'],
    ['a merge', 'a\nb\nc\nздесь', 'a\nB\nc\nздесь'],
  ])('keeps this device’s text in its history before %s replaces it', async (_name, local, expected) => {
    const { a, b } = await twoDevices({ 'x.md': 'a\nb\nc' });
    await a.save('x.md', 'a\nB\nc');
    await a.engine.sync();
    if (local !== 'a\nb\nc') await b.save('x.md', local);
    await b.engine.sync();
    expect(await b.text('x.md')).toBe(expected);
    const history = await new VersionStore(b.storage).list('x');
    expect(history.map((v) => [v.source, v.body])).toContainEqual(['local', local]);
  });

  it('never writes blindly after a refused write: reads and merges again, and gives up after a few tries', async () => {
    const { backend, a } = await twoDevices({ 'x.md': 'a\nb\nc' });
    const put = backend.put.bind(backend);
    const conditions: (string | undefined)[] = [];
    let races = 2;
    backend.put = async (path, data, ifMatch) => {
      conditions.push(ifMatch);
      if (races > 0) {
        races--;
        const current = await remoteText(backend, path);
        await put(path, utf8Encode(`${current}\nгонка ${races}`));
      }
      return put(path, data, ifMatch);
    };
    await a.save('x.md', 'A\nb\nc');
    expect(await a.engine.sync()).toMatchObject({ state: 'synced', merged: 1, conflicts: 0 });
    expect(await remoteText(backend, 'x.md')).toBe('A\nb\nc\nгонка 1\nгонка 0');
    expect(conditions.every((etag) => etag !== undefined && etag !== '')).toBe(true);

    races = 100;
    conditions.length = 0;
    await a.save('x.md', 'A\nB\nc');
    const failed = await a.engine.sync();
    expect(failed).toMatchObject({ state: 'error', error: texts.syncFailed, pending: 1 });
    expect(conditions.length).toBeLessThanOrEqual(5);
    expect(conditions.every((etag) => etag !== undefined && etag !== '')).toBe(true);
    expect(await a.text('x.md')).toContain('A\nB\nc');
  });

  it('keeps both pictures added under one name on two devices, each note linking its own', async () => {
    const backend = new MemoryBackend();
    const a = testDevice(backend, {
      deviceName: 'laptop',
      files: { 'Images/image.png': 'PNG ноутбука', 'Поездка.md': '# Поездка\n![](Images/image.png)' },
    });
    const b = testDevice(backend, {
      deviceName: 'phone',
      files: { 'Images/image.png': 'PNG телефона', 'Обед.md': '# Обед\n![фото](Images/image.png#w=200)' },
    });
    await a.engine.sync();
    await b.engine.sync();
    for (const device of [b, a, b, a]) await device.engine.sync();
    for (const device of [a, b]) {
      expect(await device.text('Images/image.png')).toBe('PNG ноутбука');
      expect(await device.text('Images/image 2.png')).toBe('PNG телефона');
      expect(await device.text('Поездка.md')).toBe('# Поездка\n![](Images/image.png)');
      expect(await device.text('Обед.md')).toBe('# Обед\n![фото](Images/image 2.png#w=200)'.replace('Images/image 2.png#w=200', '<Images/image 2.png#w=200>'));
    }
    expect(await b.engine.sync()).toMatchObject({ pushed: 0, pulled: 0, pending: 0 });
  });

  it('leaves a note saved between the engine’s read and its write to the next run', async () => {
    const backend = new MemoryBackend();
    const a = testDevice(backend, { files: { 'x.md': 'a\nb\nc' } });
    await a.engine.sync();
    await backend.put('x.md', utf8Encode('a\nb\nC'));
    let saveNow = true;
    const b = a.engine;
    const engine = new SyncEngine(a.vault, backend, {
      queue: a.queue,
      deviceName: 'laptop',
      writeTurn: async (path, work) => {
        if (saveNow && path === 'x.md') {
          saveNow = false;
          await a.save('x.md', 'A\nb\nc');
        }
        return work();
      },
    });
    void b;
    const first = await engine.sync();
    expect(first).toMatchObject({ pulled: 0, pending: 1 });
    expect(await a.text('x.md')).toBe('A\nb\nc');
    expect(await engine.sync()).toMatchObject({ merged: 1, pending: 0 });
    expect(await a.text('x.md')).toBe('A\nb\nC');
  });

  it('sees a change whose hash collides with the synced bytes by its size', async () => {
    const [one, other] = collidingTexts();
    const backend = new MemoryBackend();
    const a = testDevice(backend, { files: { 'c.md': one } });
    await a.engine.sync();
    // Another program rewrites the file; no change is queued.
    await a.storage.write('c.md', utf8Encode(other));
    expect(await a.engine.sync()).toMatchObject({ pushed: 1 });
    expect(await remoteText(backend, 'c.md')).toBe(other);
  });
});

describe('a note moved here while another device edited it', () => {
  it.each([
    ['renamed', 'План.md', 'План на неделю.md', 'План на неделю (конфликт, устройство laptop).md'],
    ['moved to a folder', 'План.md', 'Работа/План.md', 'Работа/План (конфликт, устройство laptop).md'],
    // The kept version is plain text: its copy is a plain note, beside the encrypted one.
    ['encrypted', 'План.md', 'План.md.enc', 'План (конфликт, устройство laptop).md'],
    ['renamed twice before syncing', 'План.md', 'План 2.md', 'План 3 (конфликт, устройство laptop).md'],
  ])('%s: the edit becomes one conflict copy beside the new place, counted and announced', async (how, from, to, copy) => {
    const backend = new MemoryBackend();
    const files = { [from]: '# План\nпункт', 'b.md': 'B', 'c.md': 'C' };
    const a = testDevice(backend, { files });
    const b = testDevice(backend, { deviceName: 'phone', files: {} });
    await a.engine.sync();
    await b.engine.sync();
    await b.save(from, '# План\nпункт\nправка телефона');
    await b.engine.sync();

    const mine = to.endsWith('.enc') ? 'PRNK…' : '# План\nпункт';
    await a.storage.remove(from);
    await a.storage.write(to, utf8Encode(mine));
    await a.queue.enqueue(from, 'delete', to);
    await a.queue.enqueue(to, 'put');
    let final = to;
    if (how === 'renamed twice before syncing') {
      final = 'План 3.md';
      await a.storage.rename(to, final);
      await a.queue.enqueue(to, 'delete', final);
      await a.queue.enqueue(final, 'put');
    }
    const run = await a.engine.sync();
    expect(run).toMatchObject({ conflicts: 1, messages: [texts.bothKept], pending: 0 });
    expect(await a.text(copy)).toBe('# План\nпункт\nправка телефона');
    expect(await a.text(from)).toBeNull();
    expect(await a.text(final)).toBe(mine);
    expect(a.vault.refreshed).toContain(copy);

    for (const device of [a, b, a, b]) await device.engine.sync();
    for (const device of [a, b]) {
      const notes = device.vault.notes().sort();
      expect(notes).toEqual([copy, final, 'b.md', 'c.md'].sort());
    }
    expect(backend.files.has(from)).toBe(false);
  });

  it('makes one copy only: a copy trashed before the old name could leave the target is not made again', async () => {
    const backend = new MemoryBackend();
    const a = testDevice(backend, { files: { 'План.md': '# План\nпункт', 'b.md': 'B', 'c.md': 'C' } });
    const b = testDevice(backend, { deviceName: 'phone', files: {} });
    await a.engine.sync();
    await b.engine.sync();
    await b.save('План.md', '# План\nпункт\nправка телефона');
    await b.engine.sync();

    await a.storage.rename('План.md', 'План на неделю.md');
    await a.queue.enqueue('План.md', 'delete', 'План на неделю.md');
    await a.queue.enqueue('План на неделю.md', 'put');
    const remove = backend.remove.bind(backend);
    backend.remove = (path) => (path === 'План.md' ? Promise.reject(new Error('отказ')) : remove(path));
    const copy = 'План на неделю (конфликт, устройство laptop).md';
    expect(await a.engine.sync()).toMatchObject({ state: 'error', conflicts: 1 });
    expect(await a.text(copy)).toBe('# План\nпункт\nправка телефона');
    // The copy goes to the trash on purpose before the old name left the target.
    await a.remove(copy);
    backend.remove = remove;
    expect(await a.engine.sync()).toMatchObject({ state: 'synced', conflicts: 0, pending: 0 });
    for (const device of [b, a, b]) await device.engine.sync();
    for (const device of [a, b]) expect(device.vault.notes().sort()).toEqual(['b.md', 'c.md', 'План на неделю.md']);
    expect(backend.files.has('План.md')).toBe(false);
  });
});

/** Two texts of different lengths with one FNV-1a hash (found by a birthday search). */
function collidingTexts(): [string, string] {
  const pair: [string, string] = ['nf6de', 'nfp2f!'];
  expect(fnv1a32(pair[0])).toBe(fnv1a32(pair[1]));
  return pair;
}
