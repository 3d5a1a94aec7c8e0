import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { NEW_FILE, isPreconditionFailed, isSyncError } from '../../src/sync';
import { YANDEX_PAGE, YandexDiskBackend } from '../../src/sync/yandex-disk';
import { YandexStandIn } from './yandex-stand-in.mjs';
import { testDevice } from './helpers';

const ROOT = 'disk:/Приложения/ПЕРНОКА';
const enc = (text: string) => new TextEncoder().encode(text);
const dec = (data: Uint8Array) => new TextDecoder().decode(data);

let disk: YandexStandIn;
beforeEach(async () => {
  disk = await new YandexStandIn().start();
});
afterEach(() => disk.stop());

const backend = (token = disk.token) => new YandexDiskBackend({ token, restUrl: disk.restUrl, webdavUrl: disk.davUrl, fetch: disk.fetch });

async function failure(work: Promise<unknown>): Promise<unknown> {
  try {
    await work;
  } catch (error) {
    return error;
  }
  throw new Error('expected a failure');
}

describe('Yandex Disk over REST', () => {
  it('lists nested folders page by page, past the first 1,000 items', async () => {
    for (let i = 0; i < YANDEX_PAGE + 200; i++) disk.seed(`${ROOT}/many/n${String(i).padStart(4, '0')}.md`, `n${i}`);
    disk.seed(`${ROOT}/top.md`, 'top');
    const listing = await backend().list();
    expect(listing).toHaveLength(YANDEX_PAGE + 201);
    expect(listing.find((e) => e.path === 'top.md')).toMatchObject({ size: 3, mtime: Date.parse('2026-01-05T10:00:00Z') });
    const offsets = disk.requests.filter((r) => r.url.includes('many')).map((r) => new URL(r.url, disk.restUrl).searchParams.get('offset'));
    expect(offsets).toEqual(['0', '1000']);
  });

  it('an absent root is an empty target', async () => {
    expect(await backend().list()).toEqual([]);
  });

  it('round-trips a file in a new folder; etags are the md5 the listing gives; removal goes to the trash', async () => {
    const b = backend();
    const put = await b.put('Заметки/План.md', enc('план'), NEW_FILE);
    expect(disk.text(`${ROOT}/Заметки/План.md`)).toBe('план');
    const listed = (await b.list()).find((e) => e.path === 'Заметки/План.md')!;
    expect(listed.etag).toBe(put.etag);
    const got = await b.get('Заметки/План.md');
    expect(dec(got!.data)).toBe('план');
    expect(got!.etag).toBe(put.etag);
    expect(await b.get('нет.md')).toBeNull();
    await b.remove('Заметки/План.md');
    expect(disk.trash).toEqual([`${ROOT}/Заметки/План.md`]);
    await b.remove('Заметки/План.md');
  });

  it('a write over a version changed elsewhere since the listing is refused, and one over an existing new file', async () => {
    const b = backend();
    const { etag } = await b.put('a.md', enc('one'), NEW_FILE);
    disk.seed(`${ROOT}/a.md`, 'changed elsewhere');
    const stale = await failure(b.put('a.md', enc('mine'), etag));
    expect(isPreconditionFailed(stale)).toBe(true);
    expect(disk.text(`${ROOT}/a.md`)).toBe('changed elsewhere');
    expect(isPreconditionFailed(await failure(b.put('a.md', enc('mine'), NEW_FILE)))).toBe(true);
    const listed = (await b.list())[0]!;
    await b.put('a.md', enc('mine'), listed.etag);
    expect(disk.text(`${ROOT}/a.md`)).toBe('mine');
  });

  it('the token goes to the REST host only, never to the handed-out links', async () => {
    const b = backend();
    await b.put('a.md', enc('x'), NEW_FILE);
    await b.get('a.md');
    expect(disk.requests.filter((r) => r.host === 'rest').every((r) => r.authorization === `OAuth ${disk.token}`)).toBe(true);
    const links = disk.requests.filter((r) => r.host === 'links');
    expect(links.map((r) => r.method)).toEqual(['PUT', 'GET']);
    expect(links.every((r) => r.authorization === undefined)).toBe(true);
  });

  it.each([
    ['list', (b: YandexDiskBackend) => b.list()],
    ['get', (b: YandexDiskBackend) => b.get('a.md')],
    ['put', (b: YandexDiskBackend) => b.put('a.md', enc('x'))],
  ])('a wrong token on %s is an expired sign-in', async (_name, run) => {
    const error = await failure(run(backend('y0_revoked')));
    expect(isSyncError(error) && error.kind).toBe('auth');
    expect((error as Error).message).toBe('Нужно снова войти в Яндекс.Диск');
  });
});

describe('the move to WebDAV', () => {
  it('a REST failure moves the backend to WebDAV for good, with the OAuth token', async () => {
    disk.seed(`${ROOT}/a.md`, 'a');
    const b = backend();
    disk.failRest = true;
    const listing = await b.list();
    expect(listing.map((e) => e.path)).toEqual(['a.md']);
    expect(b.onWebdav).toBe(true);
    disk.failRest = false;
    const before = disk.requests.filter((r) => r.host === 'rest').length;
    await b.put('b.md', enc('b'), NEW_FILE);
    expect(dec((await b.get('b.md'))!.data)).toBe('b');
    expect(disk.requests.filter((r) => r.host === 'rest')).toHaveLength(before);
    expect(disk.requests.filter((r) => r.host === 'dav').every((r) => r.authorization === `OAuth ${disk.token}`)).toBe(true);
  });
});

describe('two devices through the Disk', () => {
  it('a note reaches the other device, and an edit made there after this one listed is not overwritten', async () => {
    const laptopDisk = backend();
    const laptop = testDevice(laptopDisk, { deviceName: 'laptop', files: { 'План.md': 'один' } });
    const phone = testDevice(backend(), { deviceName: 'phone' });
    expect((await laptop.engine.sync()).pushed).toBe(1);
    expect((await phone.engine.sync()).pulled).toBe(1);
    expect(await phone.text('План.md')).toBe('один');

    // The phone's edit lands between the laptop's listing and its upload.
    const list = laptopDisk.list.bind(laptopDisk);
    laptopDisk.list = async () => {
      const listing = await list();
      await phone.save('План.md', 'один\nс телефона');
      await phone.engine.sync();
      return listing;
    };
    await laptop.save('План.md', 'один\nс ноутбука');
    const result = await laptop.engine.sync();
    expect(result.error).toBeUndefined();
    expect(result.conflicts + result.merged).toBeGreaterThan(0);
    // Without the check the upload would have replaced the phone's edit unseen; the engine saw it and
    // merged, so the phone's text is on the laptop (kept in the note's history when the lines clash).
    const seen = Object.values(laptop.storage.snapshot()).some((text) => text.includes('с телефона'));
    expect(seen).toBe(true);
  });
});
