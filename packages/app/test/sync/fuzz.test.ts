// @vitest-environment node
import { WebDavBackend } from '../../src/sync';
import { MemoryBackend } from './memory-backend';
import { startApache, type DavServer } from './dav-servers.mjs';
import { runFuzz } from './fuzz/model';

declare const process: { env: Record<string, string | undefined> };

/** A seed to replay, from the failure message of an earlier run. */
const replay = Number(process.env.FUZZ_SEED ?? NaN);
const replayActions = Number(process.env.FUZZ_ACTIONS ?? NaN);
const seeds = Number.isFinite(replay) ? [replay] : [1, 2, 3, 4, 5, 6];

describe('the sync fuzzer', () => {
  it.each(seeds)('seed %i: three devices over the memory target stay whole and converge', async (seed) => {
    const report = await runFuzz({
      seed,
      actions: Number.isFinite(replayActions) ? replayActions : 200,
      target: () => new MemoryBackend(),
    });
    expect(report.quietPoints).toBeGreaterThan(0);
    console.log(`sync fuzz: ${JSON.stringify(report)}`);
  }, 120_000);

  describe('over a real WebDAV server', () => {
    let server: DavServer;
    beforeAll(async () => {
      server = await startApache();
    }, 30_000);
    afterAll(async () => {
      await server?.stop();
    });

    it('seed 7: Apache mod_dav as the target', async () => {
      const report = await runFuzz({
        seed: 7,
        actions: 80,
        target: () => new WebDavBackend({ baseUrl: server.baseUrl, username: server.username, password: server.password }),
      });
      console.log(`sync fuzz over WebDAV: ${JSON.stringify(report)}`);
    }, 120_000);
  });
});
