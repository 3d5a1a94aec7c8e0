// @vitest-environment node
import { WebDavBackend } from '../../src/sync';
import { utf8Encode } from '../../src/vault';
import { serverFile, startApache, startNginx, type DavServer } from './dav-servers.mjs';
import { testDevice } from './helpers';

/** Counts the requests of each method the backend sends. */
function countingFetch(): { fetch: typeof fetch; methods: string[] } {
  const methods: string[] = [];
  return {
    methods,
    fetch: (input, init) => {
      methods.push(`${init?.method ?? 'GET'} ${decodeURIComponent(new URL(String(input)).pathname)}`);
      return fetch(input, init);
    },
  };
}

describe('Apache mod_dav under concurrent writers', () => {
  let server: DavServer;
  beforeAll(async () => {
    server = await startApache();
  }, 30_000);
  afterAll(async () => {
    await server?.stop();
  });

  const backendFor = (fetcher?: typeof fetch): WebDavBackend =>
    new WebDavBackend({ baseUrl: server.baseUrl, username: server.username, password: server.password, fetch: fetcher });

  /** A fetch that records each PUT's precondition and lets another device write first, `races` times. */
  function racing(path: string, races: number) {
    const other = backendFor();
    const conditions: string[] = [];
    const fetcher: typeof fetch = async (input, init) => {
      const headers = (init?.headers ?? {}) as Record<string, string>;
      if (init?.method === 'PUT' && decodeURIComponent(new URL(String(input)).pathname).endsWith(path)) {
        conditions.push(headers['If-Match'] ?? headers.If ?? (headers['If-None-Match'] === undefined ? 'none' : 'If-None-Match'));
        if (races > 0) {
          races--;
          const current = serverFile(server, path);
          await other.put(path, utf8Encode(current === null ? `с другого устройства` : `${current}\nгонка ${races}`));
        }
      }
      return fetch(input, init);
    };
    return { fetcher, conditions };
  }

  it('writes nothing over a version it has not read: writes landing during a merge are merged in', async () => {
    const a = testDevice(backendFor(), { files: { 'r.md': 'a\nb\nc' } });
    await a.engine.sync();
    const race = racing('r.md', 2);
    const raced = testDevice(backendFor(race.fetcher), { deviceName: 'laptop' });
    await raced.storage.write('.pernoka/sync-state.json', (await a.storage.read('.pernoka/sync-state.json'))!);
    await raced.storage.write('r.md', utf8Encode('A\nb\nc'));
    expect(await raced.engine.sync()).toMatchObject({ state: 'synced', merged: 1 });
    expect(serverFile(server, 'r.md')).toBe('A\nb\nc\nгонка 1\nгонка 0');
    expect(race.conditions).not.toContain('none');
    // The weak etag of a file written a moment ago still serves as the expected version.
    await raced.save('r.md', 'A\nB\nc\nгонка 1\nгонка 0');
    expect(await raced.engine.sync()).toMatchObject({ state: 'synced', pushed: 1, merged: 0 });
    expect(serverFile(server, 'r.md')).toBe('A\nB\nc\nгонка 1\nгонка 0');
  });

  it.each([
    ['a note', 'new.md', 'здесь', 'new (конфликт, WebDAV).md'],
    ['an attachment', 'Images/image.png', 'PNG здесь', 'Images/image 2.png'],
  ])('keeps both when two devices add %s of one name at once', async (_name, path, text, other) => {
    const race = racing(path, 1);
    const a = testDevice(backendFor(race.fetcher), { files: { [path]: text } });
    await a.engine.sync();
    expect(race.conditions[0]).toBe('If-None-Match');
    const kept = [await a.text(path), await a.text(other)].sort();
    expect(kept).toEqual(['с другого устройства', text].sort());
    await a.engine.sync();
    expect([serverFile(server, path), serverFile(server, other)].sort()).toEqual(kept);
  });
});

describe.each([
  ['Apache mod_dav', startApache],
  ['nginx DAV', startNginx],
])('%s on 127.0.0.1', (_name, start) => {
  let server: DavServer;
  beforeAll(async () => {
    server = await start();
  }, 30_000);
  afterAll(async () => {
    await server?.stop();
  });

  const backendFor = (fetcher?: typeof fetch): WebDavBackend =>
    new WebDavBackend({ baseUrl: server.baseUrl, username: server.username, password: server.password, fetch: fetcher });

  it('refuses a wrong password as refused credentials', async () => {
    const wrong = new WebDavBackend({ baseUrl: server.baseUrl, username: server.username, password: 'нет' });
    await expect(wrong.list()).rejects.toMatchObject({ name: 'SyncError', kind: 'auth' });
  });

  it('syncs Cyrillic and blank paths between two devices, and keeps a folder that exists', async () => {
    const counted = countingFetch();
    const backend = backendFor(counted.fetch);
    const a = testDevice(backend, {
      deviceName: 'laptop',
      files: { 'Мои заметки/План на день.md': 'купить молоко', 'Мои заметки/Images/фото 1.png': 'PNG', 'a+b #1.md': 'плюс' },
    });
    expect(await a.engine.sync()).toMatchObject({ state: 'synced', pushed: 3 });
    expect(serverFile(server, 'Мои заметки/План на день.md')).toBe('купить молоко');
    // One MKCOL per folder: the folder made for the first file is known for the second.
    expect(counted.methods.filter((m) => m === 'MKCOL /vault/Мои заметки/')).toHaveLength(1);
    // A backend that has not listed yet meets the folder already there: the refused MKCOL is ignored.
    const fresh = countingFetch();
    await backendFor(fresh.fetch).put('Мои заметки/ещё.md', utf8Encode('ещё'));
    expect(fresh.methods.slice(0, 2)).toEqual(['MKCOL /vault/Мои заметки/', 'PUT /vault/Мои заметки/ещё.md']);
    expect(serverFile(server, 'Мои заметки/ещё.md')).toBe('ещё');
    expect(await a.engine.sync()).toMatchObject({ pulled: 1 });
    const b = testDevice(backendFor(), { deviceName: 'phone' });
    expect(await b.engine.sync()).toMatchObject({ state: 'synced', pulled: 4 });
    expect(await b.text('Мои заметки/План на день.md')).toBe('купить молоко');
    expect(await b.text('a+b #1.md')).toBe('плюс');
    // Nothing changed: the listing and no other request (nginx, refusing depth infinity, is listed
    // folder by folder). nginx's times are whole seconds: what was read within two seconds of its
    // time is read once more after them, to see that no later write of that second hides there.
    if (!server.conditionalWrites) {
      await new Promise((resolve) => setTimeout(resolve, 2100));
      await a.engine.sync();
    }
    counted.methods.length = 0;
    expect(await a.engine.sync()).toMatchObject({ state: 'synced', pushed: 0, pulled: 0 });
    const listing = server.kind === 'apache' ? ['/vault/'] : ['/vault/', '/vault/Мои заметки/', '/vault/Мои заметки/Images/'];
    expect(counted.methods).toEqual(listing.map((path) => `PROPFIND ${path}`));
  });

  it('merges a note changed on the server meanwhile; a write under a stale etag meets 412 where the server checks', async () => {
    let raceOnce: (() => Promise<void>) | null = null;
    const racing: typeof fetch = async (input, init) => {
      const headers = (init?.headers ?? {}) as Record<string, string>;
      if (raceOnce !== null && init?.method === 'PUT' && headers['If-Match'] !== undefined) {
        const race = raceOnce;
        raceOnce = null;
        await race();
      }
      return fetch(input, init);
    };
    const a = testDevice(backendFor(racing), { deviceName: 'laptop', files: { 'x.md': 'a\nb\nc\nd' } });
    await a.engine.sync();
    const other = backendFor();
    // Another device writes between this device's listing and its conditional write.
    raceOnce = async () => void (await other.put('x.md', utf8Encode('a\nb\nc\nD')));
    await a.save('x.md', 'A\nb\nc\nd');
    const result = await a.engine.sync();
    if (server.conditionalWrites) {
      expect(result).toMatchObject({ merged: 1, pushed: 0, conflicts: 0 });
      expect(serverFile(server, 'x.md')).toBe('A\nb\nc\nD');
    } else {
      // nginx takes the write whatever If-Match says: the other device's write is replaced.
      expect(result).toMatchObject({ pushed: 1 });
      expect(serverFile(server, 'x.md')).toBe('A\nb\nc\nd');
    }
    // A change the listing shows is merged on both kinds of server. nginx lists no etags, only
    // modification times in whole seconds: the change has to fall into a later second to show.
    if (!server.conditionalWrites) await new Promise((resolve) => setTimeout(resolve, 1100));
    const current = serverFile(server, 'x.md')!;
    expect(await a.text('x.md')).toBe(current);
    await other.put('x.md', utf8Encode(`${current}\ne`));
    await a.save('x.md', current.replace('b', 'B'));
    expect(await a.engine.sync()).toMatchObject({ merged: 1, conflicts: 0 });
    expect(serverFile(server, 'x.md')).toBe(`${current.replace('b', 'B')}\ne`);
  });

  it('sees a second write within the same second of the server’s clock', async () => {
    const a = testDevice(backendFor(), { deviceName: 'laptop', files: { 's.md': 'первая версия' } });
    const b = testDevice(backendFor(), { deviceName: 'phone' });
    await a.engine.sync();
    // Start at the beginning of a second, so that all of this falls into one.
    await new Promise((resolve) => setTimeout(resolve, 1000 - (Date.now() % 1000) + 20));
    await a.save('s.md', 'вторая версия');
    await a.engine.sync();
    await b.engine.sync();
    expect(await b.text('s.md')).toBe('вторая версия');
    await a.save('s.md', 'третья версия');
    await a.engine.sync();
    expect(await b.engine.sync()).toMatchObject({ pulled: 1 });
    expect(await b.text('s.md')).toBe('третья версия');
    await b.save('s.md', 'третья версия, и ещё');
    await b.engine.sync();
    expect(serverFile(server, 's.md')).toBe('третья версия, и ещё');
  });

  it('lists files in nested folders with the etags the server gives on GET', async () => {
    const backend = backendFor();
    await backend.put('глубоко/вложенная папка/n.md', utf8Encode('n'));
    const listed = (await backend.list()).find((e) => e.path === 'глубоко/вложенная папка/n.md');
    const got = await backend.get('глубоко/вложенная папка/n.md');
    expect(listed).toBeDefined();
    expect(got!.etag).toBe(listed!.etag);
    await backend.remove('глубоко/вложенная папка/n.md');
    expect(serverFile(server, 'глубоко/вложенная папка/n.md')).toBeNull();
    expect(await backend.get('глубоко/вложенная папка/n.md')).toBeNull();
  });
});
