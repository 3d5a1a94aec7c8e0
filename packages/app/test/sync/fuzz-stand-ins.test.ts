// The sync fuzzer once over each service stand-in: Yandex Disk (its REST interface, and its WebDAV
// endpoint after the REST one fails) and the maker's cloud (one account, three devices). The action
// counts are small, as for the other targets, so the normal test run stays quick.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CloudBackend } from '../../src/sync/cloud';
import { YandexDiskBackend } from '../../src/sync/yandex-disk';
import { callbackOf, clientRig, useMakerService } from '../account/service-harness';
import { installVaultRoutes, vaultOf } from '../../../../tests/lib/maker-vault.mjs';
import { runFuzz } from './fuzz/model';
import { YandexStandIn } from './yandex-stand-in.mjs';

declare const process: { env: Record<string, string | undefined> };

const replay = Number(process.env.FUZZ_SEED ?? NaN);
const replayActions = Number(process.env.FUZZ_ACTIONS ?? NaN);
const seedOr = (seed: number) => (Number.isFinite(replay) ? replay : seed);
const actionsOr = (actions: number) => (Number.isFinite(replayActions) ? replayActions : actions);

describe('the sync fuzzer over Yandex Disk', () => {
  let disk: YandexStandIn;
  beforeAll(async () => {
    disk = await new YandexStandIn().start();
  });
  afterAll(() => disk?.stop());

  it.each([
    ['its REST interface', false, 21],
    ['its WebDAV endpoint', true, 22],
  ] as const)('over %s', async (_name, useWebdav, seed) => {
    const root = `Приложения/ПЕРНОКА-${seed}`;
    const report = await runFuzz({
      seed: seedOr(seed),
      actions: actionsOr(80),
      target: () => () => new YandexDiskBackend({ token: disk.token, root, restUrl: disk.restUrl, webdavUrl: disk.davUrl, useWebdav, fetch: disk.fetch }),
      targetName: `the Yandex Disk stand-in (${useWebdav ? 'WebDAV' : 'REST'})`,
    });
    expect(report.quietPoints).toBeGreaterThan(0);
    // The REST run really stayed on REST: no request of it reached the WebDAV endpoint.
    const davRequests = disk.requests.filter((r) => r.host === 'dav' && r.url.includes(encodeURIComponent(`ПЕРНОКА-${seed}`)));
    expect(davRequests.length > 0).toBe(useWebdav);
    console.log(`sync fuzz over the Yandex Disk stand-in: ${JSON.stringify(report)}`);
  }, 120_000);
});

describe('the sync fuzzer over the maker’s cloud', () => {
  const service = useMakerService();
  beforeAll(() => installVaultRoutes(service.current));

  it('three devices of one account', async () => {
    const rig = clientRig(service.current);
    const email = 'fuzz@example.test';
    await rig.client.requestMagicLink(email, { marketing: false });
    await rig.client.adopt(callbackOf(service.current.lastLetter(email)!.appLink));
    const report = await runFuzz({
      seed: seedOr(31),
      actions: actionsOr(80),
      target: () => () => new CloudBackend({ cloudBaseUrl: rig.host.cloudBaseUrl, session: rig.client, fetch: service.current.fetch }),
      targetName: 'the cloud stand-in',
    });
    expect(report.quietPoints).toBeGreaterThan(0);
    expect(vaultOf(service.current.user(email)).writes).toBeGreaterThan(0);
    console.log(`sync fuzz over the cloud stand-in: ${JSON.stringify(report)}`);
  }, 120_000);
});
