// @vitest-environment node
import { NEW_FILE, PROPFIND_BODY, PreconditionFailed, SyncError, WebDavBackend, cleanEtag, parsePropfind } from '../../src/sync';
import { toBase64, utf8Encode } from '../../src/vault';
import { davResponse, multistatus, startStandIn, type StandIn } from './stand-in-server.mjs';

let server: StandIn;
beforeEach(async () => {
  server = await startStandIn();
});
afterEach(async () => {
  await server.close();
});

const backendAt = (path = '/dav/', extra: Partial<ConstructorParameters<typeof WebDavBackend>[0]> = {}) =>
  new WebDavBackend({ baseUrl: `${server.url}${path}`, ...extra });

describe('etags and listings', () => {
  it.each([
    ['"abc"', 'abc'],
    ['W/"abc"', 'abc'],
    ['  "a-b" ', 'a-b'],
    ['abc', 'abc'],
    ['', ''],
  ])('cleans %j to %j', (raw, clean) => {
    expect(cleanEtag(raw)).toBe(clean);
  });

  it('gives one entry per file, relative to a base collection the server sends percent-encoded', () => {
    const base = 'https://dav.example/remote/Мои заметки/';
    const encoded = '/remote/%D0%9C%D0%BE%D0%B8%20%D0%B7%D0%B0%D0%BC%D0%B5%D1%82%D0%BA%D0%B8';
    const xml = multistatus(
      davResponse(`${encoded}/`, { collection: true }),
      davResponse(`${encoded}/%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0/`, { collection: true }),
      davResponse(`${encoded}/%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0/%D0%BF%D0%BB%D0%B0%D0%BD%20%D0%B4%D0%BD%D1%8F.md`, {
        etag: 'W/"w1"',
        modified: 'Tue, 14 Nov 2023 22:13:20 GMT',
        length: 12,
      }),
      davResponse(`https://dav.example${encoded}/a.md`, { etag: '"s1"' }),
      davResponse(`${encoded}/only-date.md`, { modified: 'Tue, 14 Nov 2023 22:13:20 GMT' }),
      davResponse(`${encoded}/nothing.md`, {}),
      davResponse(`${encoded}/Tom%20%26amp%3B%20Jerry.md`, {}).replace('%26amp%3B', '&amp;'),
    );
    expect(parsePropfind(xml, base)).toEqual([
      { path: 'Папка/план дня.md', etag: 'w1', mtime: 1700000000000, size: 12 },
      { path: 'a.md', etag: 's1', mtime: 0, size: 0 },
      { path: 'only-date.md', etag: '1700000000000', mtime: 1700000000000, size: 0 },
      { path: 'nothing.md', etag: '0', mtime: 0, size: 0 },
      { path: 'Tom & Jerry.md', etag: '0', mtime: 0, size: 0 },
    ]);
  });

  it('reads responses of any prefix and casing of the namespace', () => {
    const xml = '<multistatus xmlns="DAV:"><response><href>/dav/x.md</href><propstat><prop><getetag>"e"</getetag><resourcetype/></prop></propstat></response></multistatus>';
    expect(parsePropfind(xml, 'http://h/dav')).toEqual([{ path: 'x.md', etag: 'e', mtime: 0, size: 0 }]);
  });

  it('sends the PROPFIND of depth infinity with its body and Basic authorisation of an empty login', async () => {
    server.handle((_r, response) => {
      response.statusCode = 207;
      response.end(multistatus(davResponse('/dav/a.md', { etag: '"1"' })));
    });
    const backend = backendAt('/dav///', { username: '', password: 'пароль' });
    expect(backend.origin).toBe(`${server.url}/dav`);
    expect(await backend.list()).toEqual([{ path: 'a.md', etag: '1', mtime: 0, size: 0 }]);
    const [request] = server.requests;
    expect(request.method).toBe('PROPFIND');
    expect(request.url).toBe('/dav/');
    expect(request.headers.depth).toBe('infinity');
    expect(request.body).toBe(PROPFIND_BODY);
    expect(request.headers.authorization).toBe(`Basic ${toBase64(utf8Encode(':пароль'))}`);
  });

  it.each<[number, string | null, string]>([
    [404, null, 'an empty target'],
    [405, null, 'an empty target'],
    [401, 'auth', 'refused credentials'],
    [403, 'auth', 'refused credentials'],
    [400, 'server', 'a failed run'],
    [409, 'server', 'a failed run'],
    [500, 'server', 'a failed run'],
    [501, 'server', 'a failed run'],
    [507, 'server', 'a failed run'],
  ])('a listing answered %i is %s', async (status, kind) => {
    server.handle((_r, response) => {
      response.statusCode = status;
      response.end('no');
    });
    const listing = backendAt().list();
    if (kind === null) await expect(listing).resolves.toEqual([]);
    else await expect(listing).rejects.toMatchObject({ name: 'SyncError', kind });
  });

  it('walks a server that refuses depth infinity folder by folder', async () => {
    const modified = 'Tue, 14 Nov 2023 22:13:20 GMT';
    server.handle((request, response) => {
      if (request.method === 'PROPFIND' && request.headers.depth === 'infinity') response.statusCode = 403;
      else if (request.method === 'PROPFIND' && request.url === '/dav/') {
        response.statusCode = 207;
        return response.end(
          multistatus(davResponse('/dav/', { collection: true }), davResponse('/dav/%D0%B0/', { collection: true }), davResponse('/dav/x.md', { modified })),
        );
      } else if (request.method === 'PROPFIND' && request.url === '/dav/%D0%B0/') {
        response.statusCode = 207;
        return response.end(multistatus(davResponse('/dav/%D0%B0/', { collection: true }), davResponse('/dav/%D0%B0/y.md', { modified })));
      } else if (request.method === 'HEAD' || request.method === 'GET') {
        response.setHeader('ETag', '"6553f100-1"');
        response.setHeader('Last-Modified', modified);
      } else if (request.method === 'PUT') response.statusCode = 201;
      response.end('x');
    });
    const backend = backendAt();
    expect(await backend.list()).toEqual([
      { path: 'x.md', etag: '1700000000000', mtime: 1700000000000, size: 0 },
      { path: 'а/y.md', etag: '1700000000000', mtime: 1700000000000, size: 0 },
    ]);
    expect(server.requests.map((r) => `${r.method} ${r.headers.depth} ${decodeURIComponent(r.url)}`)).toEqual([
      'PROPFIND infinity /dav/',
      'PROPFIND 1 /dav/',
      'PROPFIND 1 /dav/а/',
    ]);
    // Without etags in the listing, answers give the modification time too, so they match it.
    // The second of that time has long passed on the server: the etag names these bytes alone.
    expect(await backend.get('x.md')).toEqual({ data: utf8Encode('x'), etag: '1700000000000' });
  });

  it.each([
    ['in the second of its time', 'Tue, 14 Nov 2023 22:13:20 GMT', true],
    ['in the second after it', 'Tue, 14 Nov 2023 22:13:21 GMT', true],
    ['two seconds after it', 'Tue, 14 Nov 2023 22:13:22 GMT', false],
  ])('a file read %s (answer dated %s), from a server that lists only times, has an uncertain etag: %s', async (_name, date, uncertain) => {
    // A write whose bytes landed in the last moment of 22:13:20 may still show at the path after a
    // read answered at 22:13:21, with the same time.
    const modified = 'Tue, 14 Nov 2023 22:13:20 GMT';
    server.handle((request, response) => {
      if (request.method === 'PROPFIND') {
        response.statusCode = 207;
        return response.end(multistatus(davResponse('/dav/x.md', { modified })));
      }
      response.setHeader('Last-Modified', modified);
      response.setHeader('Date', date);
      response.end('x');
    });
    const backend = backendAt();
    await backend.list();
    expect(await backend.get('x.md')).toEqual({ data: utf8Encode('x'), etag: '1700000000000', ...(uncertain ? { uncertain: true } : {}) });
  });

  it('fails the listing on a malformed percent escape', async () => {
    server.handle((_r, response) => {
      response.statusCode = 207;
      response.end(multistatus(davResponse('/dav/bad%E0%A4%A.md', { etag: '"1"' })));
    });
    await expect(backendAt().list()).rejects.toThrow(URIError);
  });

  it('reports a server that cannot be reached', async () => {
    const url = server.url;
    await server.close();
    server = await startStandIn();
    await expect(new WebDavBackend({ baseUrl: `${url}/dav` }).list()).rejects.toEqual(
      new SyncError('Сервер не отвечает · Повторить', 'unreachable'),
    );
  });
});

describe('files', () => {
  it.each([
    ['of the size written and not modified since', 10, 'Tue, 14 Nov 2023 22:13:20 GMT', { etag: 'after', uncertain: true }],
    ['of another size', 11, 'Tue, 14 Nov 2023 22:13:20 GMT', undefined],
    ['modified after the answer', 10, 'Tue, 14 Nov 2023 22:13:21 GMT', undefined],
  ])('creates the folders shortest first, ignores refused MKCOLs, and learns an etag the answer lacked from one listing of the folder: %s', async (_name, length, modified, expected) => {
    server.handle((request, response) => {
      if (request.method === 'PROPFIND' && request.headers.depth === 'infinity') {
        response.statusCode = 207;
        return response.end(multistatus(davResponse('/dav/old.md', { etag: '"1"' })));
      }
      if (request.method === 'PROPFIND') {
        response.statusCode = 207;
        return response.end(multistatus(davResponse(`${decodeURIComponent(request.url)}заметка #1.md`.replace(/ /g, '%20').replace('#', '%23'), { etag: '"after"', modified, length })));
      }
      if (request.method === 'MKCOL') response.statusCode = 405;
      else if (request.method === 'PUT') {
        response.statusCode = 201;
        response.setHeader('Date', 'Tue, 14 Nov 2023 22:13:20 GMT');
      }
      response.end();
    });
    const backend = backendAt('/dav', { authorization: 'Bearer t' });
    await backend.list();
    server.requests.length = 0;
    expect(await backend.put('Папка/Под папка/заметка #1.md', utf8Encode('текст'))).toEqual({ etag: '', uncertain: true });
    const folder = '/dav/%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0/%D0%9F%D0%BE%D0%B4%20%D0%BF%D0%B0%D0%BF%D0%BA%D0%B0/';
    expect(server.requests.map((r) => `${r.method} ${r.url}`)).toEqual([
      'MKCOL /dav/%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0/',
      `MKCOL ${folder}`,
      `PUT ${folder}%D0%B7%D0%B0%D0%BC%D0%B5%D1%82%D0%BA%D0%B0%20%231.md`,
    ]);
    const put = server.requests[2];
    expect(put.headers['content-type']).toBe('application/octet-stream');
    expect(put.headers.authorization).toBe('Bearer t');
    expect(put.body).toBe('текст');
    const settled = await backend.settleEtags();
    expect(server.requests.slice(3).map((r) => `${r.method} ${r.headers.depth} ${r.url}`)).toEqual([`PROPFIND 1 ${folder}`]);
    expect(settled.get('Папка/Под папка/заметка #1.md')).toEqual(expected);
    expect((await backend.settleEtags()).size).toBe(0);
  });

  it.each([
    [undefined, {}],
    ['', {}],
    ['abc', { 'if-match': '"abc"' }],
    [NEW_FILE, { 'if-none-match': '*' }],
  ])('an expected etag %j sends %j', async (ifMatch, headers) => {
    server.handle((_r, response) => {
      response.statusCode = 204;
      response.setHeader('ETag', '"new"');
      response.end();
    });
    expect(await backendAt().put('a.md', utf8Encode('x'), ifMatch)).toEqual({ etag: 'new' });
    const sent = server.requests.at(-1)!.headers;
    expect({ 'if-match': sent['if-match'], 'if-none-match': sent['if-none-match'] }).toEqual({ 'if-match': undefined, 'if-none-match': undefined, ...headers });
  });

  it.each([
    ['still weak', 'W/"abc"', 204, 'fulfilled'],
    ['another version', 'W/"other"', 204, 'rejected'],
    ['strong', '"abc"', 204, 'rejected'],
    ['weak, and the weak check refused too', 'W/"abc"', 412, 'rejected'],
  ])('a 412 to If-Match while the server’s etag is %s', async (_name, current, weakAnswer, outcome) => {
    server.handle((request, response) => {
      if (request.method === 'HEAD') response.setHeader('ETag', current);
      else if (request.method === 'PUT') {
        response.statusCode = request.headers['if-match'] !== undefined ? 412 : weakAnswer;
        response.setHeader('ETag', '"written"');
      }
      response.end();
    });
    const settled = await Promise.allSettled([backendAt().put('a.md', utf8Encode('x'), 'abc')]);
    expect(settled[0].status).toBe(outcome);
    if (settled[0].status === 'rejected') expect(settled[0].reason).toBeInstanceOf(PreconditionFailed);
    const puts = server.requests.filter((r) => r.method === 'PUT');
    if (current === 'W/"abc"') expect(puts.at(-1)!.headers.if).toBe('([W/"abc"])');
    else expect(puts).toHaveLength(1);
  });

  it('turns a 412 into PreconditionFailed with the address and the current etag', async () => {
    server.handle((_r, response) => {
      response.statusCode = 412;
      response.setHeader('ETag', '"current"');
      response.end();
    });
    const failure = await backendAt().put('a b.md', utf8Encode('x'), 'old').catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(PreconditionFailed);
    expect(failure).toMatchObject({ path: `${server.url}/dav/a%20b.md`, currentEtag: '"current"' });
  });

  it.each([
    [404, null],
    [410, null],
    [200, { etag: 'Tue, 14 Nov 2023 22:13:20 GMT' }],
  ])('a GET answered %i', async (status, expected) => {
    server.handle((_r, response) => {
      response.statusCode = status;
      response.setHeader('Last-Modified', 'Tue, 14 Nov 2023 22:13:20 GMT');
      response.end('тело');
    });
    const got = await backendAt().get('a.md');
    if (expected === null) expect(got).toBeNull();
    else expect({ etag: got!.etag, text: new TextDecoder().decode(got!.data) }).toEqual({ ...expected, text: 'тело' });
  });

  it('fails a PUT the server refuses, and removes without looking at the answer', async () => {
    server.handle((request, response) => {
      response.statusCode = request.method === 'PUT' ? 409 : 404;
      response.end();
    });
    await expect(backendAt().put('a.md', utf8Encode('x'))).rejects.toEqual(new SyncError('Не удалось синхронизировать · Повторить', 'server'));
    await expect(backendAt().remove('a.md')).resolves.toBeUndefined();
  });
});
