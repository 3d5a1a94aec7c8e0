import { beforeAll, describe, expect, it } from 'vitest';
import { NEW_FILE, isSyncError } from '../../src/sync';
import { CloudBackend, blobPath, cloudOrigin } from '../../src/sync/cloud';
import { callbackOf, clientRig, useMakerService } from '../account/service-harness';
import { installVaultRoutes, vaultOf } from '../../../../tests/lib/maker-vault.mjs';
import { testDevice } from './helpers';

const service = useMakerService();
beforeAll(() => installVaultRoutes(service.current));

const enc = (text: string) => new TextEncoder().encode(text);
const dec = (data: Uint8Array) => new TextDecoder().decode(data);

/** A signed-in account client and a cloud backend over it. */
async function signedIn(email: string) {
  const rig = clientRig(service.current);
  await rig.client.requestMagicLink(email, { marketing: false });
  await rig.client.adopt(callbackOf(service.current.lastLetter(email)!.appLink));
  const backend = new CloudBackend({ cloudBaseUrl: rig.host.cloudBaseUrl, session: rig.client, fetch: service.current.fetch });
  return { ...rig, backend };
}

async function failure(work: Promise<unknown>): Promise<unknown> {
  try {
    await work;
  } catch (error) {
    return error;
  }
  throw new Error('expected a failure');
}

describe('addresses', () => {
  it('encodes each segment by itself and finds the origin with or without the trailing "/"', () => {
    expect(blobPath('Заметки/План на май.md')).toBe(
      '/api/v1/vault/blob/%D0%97%D0%B0%D0%BC%D0%B5%D1%82%D0%BA%D0%B8/%D0%9F%D0%BB%D0%B0%D0%BD%20%D0%BD%D0%B0%20%D0%BC%D0%B0%D0%B9.md',
    );
    expect(cloudOrigin('https://cloud.test/api/v1/')).toBe('https://cloud.test');
    expect(cloudOrigin('https://cloud.test/api/v1')).toBe('https://cloud.test');
  });
});

describe('the maker’s cloud', () => {
  it('writes, lists, reads and removes a file; the removal is reported to the other side', async () => {
    const { backend } = await signedIn('vera@example.test');
    const put = await backend.put('Заметки/План на май.md', enc('план'), NEW_FILE);
    const listed = await backend.list();
    expect(listed).toEqual([expect.objectContaining({ path: 'Заметки/План на май.md', etag: put.etag, size: 8 })]);
    const got = await backend.get('Заметки/План на май.md');
    expect(dec(got!.data)).toBe('план');
    expect(got!.etag).toBe(put.etag);
    expect(await backend.get('нет.md')).toBeNull();
    const before = Date.now() - 1;
    await backend.remove('Заметки/План на май.md');
    expect(await backend.list()).toEqual([]);
    expect(await backend.removals(before + 0.7)).toEqual(['Заметки/План на май.md']);
    const asked = service.current.requestsTo('/vault/manifest').at(-1)!;
    expect(asked.query).toEqual({ since: String(Math.floor(before + 0.7)), includeDeleted: '1' });
  });

  it('a stale or existing version is a conflict, not an overwrite', async () => {
    const { backend } = await signedIn('petr@example.test');
    const first = await backend.put('a.md', enc('one'), NEW_FILE);
    await backend.put('a.md', enc('two'), first.etag);
    for (const expected of [first.etag, NEW_FILE]) {
      const error = await failure(backend.put('a.md', enc('three'), expected));
      expect(isSyncError(error) && error.kind).toBe('conflict');
    }
    expect(dec((await backend.get('a.md'))!.data)).toBe('two');
  });

  it('every user sees only their own files', async () => {
    const anna = await signedIn('anna@example.test');
    const boris = await signedIn('boris@example.test');
    await anna.backend.put('secret.md', enc('anna'), NEW_FILE);
    expect(await boris.backend.list()).toEqual([]);
    expect(await boris.backend.get('secret.md')).toBeNull();
    await boris.backend.remove('secret.md');
    expect(vaultOf(service.current.user('anna@example.test')).files.has('secret.md')).toBe(true);
  });

  it('a failed manifest fails the run instead of reading as empty', async () => {
    const { backend } = await signedIn('gleb@example.test');
    await backend.put('a.md', enc('on the service'), NEW_FILE);
    for (const answer of [{ status: 404, body: {} }, { status: 403, body: {} }, { status: 200, raw: 'not json' }, { status: 503, body: {} }]) {
      service.current.failNext('/vault/manifest', answer);
      expect(isSyncError(await failure(backend.list()))).toBe(true);
    }
  });

  it('an expired token is renewed once; a refused renewal is an expired sign-in', async () => {
    const rig = await signedIn('dina@example.test');
    service.current.expire(rig.client.current()!.accessToken);
    expect(await rig.backend.list()).toEqual([]);
    expect(service.current.requestsTo('/auth/refresh')).toHaveLength(1);
    service.current.failNext('/vault/manifest', { status: 401, body: {} }, 2);
    service.current.failNext('/auth/refresh', { status: 401, body: {} });
    const error = await failure(rig.backend.list());
    expect(isSyncError(error) && error.kind).toBe('auth');
  });

  it('two devices of one account keep a note in step, and a deletion reaches the other', async () => {
    const { backend } = await signedIn('zoya@example.test');
    const laptop = testDevice(backend, { deviceName: 'laptop', files: { 'План.md': 'план' } });
    const phone = testDevice(backend, { deviceName: 'phone' });
    await laptop.engine.sync();
    await phone.engine.sync();
    expect(await phone.text('План.md')).toBe('план');
    await laptop.remove('План.md');
    await laptop.engine.sync();
    await phone.engine.sync();
    expect(await phone.text('План.md')).toBeNull();
  });
});
