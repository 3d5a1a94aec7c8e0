// @vitest-environment node
import { ListingKeepingBackend, MemoryBackend } from './memory-backend';
import { startApache, startNginx, type DavServer } from './dav-servers.mjs';
import { runFuzz } from './fuzz/model';
import { davTarget, folderTarget } from './fuzz/targets';

declare const process: { env: Record<string, string | undefined> };

/** A seed to replay, from the failure message of an earlier run. */
const replay = Number(process.env.FUZZ_SEED ?? NaN);
const replayActions = Number(process.env.FUZZ_ACTIONS ?? NaN);
const seedsOr = (seeds: number[]) => (Number.isFinite(replay) ? [replay] : seeds);
const actionsOr = (actions: number) => (Number.isFinite(replayActions) ? replayActions : actions);

describe('the sync fuzzer: three devices, two runs at once now and then', () => {
  it.each(seedsOr([1, 2, 3, 4, 5, 6]))('seed %i over the memory target', async (seed) => {
    const shared = new MemoryBackend();
    const report = await runFuzz({ seed, actions: actionsOr(200), target: () => () => shared, targetName: 'the memory target' });
    expect(report.quietPoints).toBeGreaterThan(0);
    console.log(`sync fuzz over the memory target: ${JSON.stringify(report)}`);
  }, 120_000);

  // As the WebDAV target behind the listing worker: a run takes over what the last one found.
  it.each(seedsOr([21, 22, 23]))('seed %i over a memory target answering an unchanged listing again', async (seed) => {
    const shared = new ListingKeepingBackend();
    const report = await runFuzz({ seed, actions: actionsOr(200), target: () => () => shared, targetName: 'a memory target answering an unchanged listing again' });
    expect(report.quietPoints).toBeGreaterThan(0);
    console.log(`sync fuzz over a memory target answering an unchanged listing again: ${JSON.stringify(report)}`);
  }, 120_000);

  it.each(seedsOr([11, 12, 13]))('seed %i over the folder target', async (seed) => {
    const report = await runFuzz({ seed, actions: actionsOr(150), target: folderTarget, targetName: 'the folder target' });
    expect(report.quietPoints).toBeGreaterThan(0);
    console.log(`sync fuzz over the folder target: ${JSON.stringify(report)}`);
  }, 120_000);

  describe.each([
    ['Apache mod_dav', startApache, [7, 8]],
    ['nginx DAV', startNginx, [9, 10]],
  ] as const)('over %s', (name, start, seeds) => {
    let server: DavServer;
    beforeAll(async () => {
      server = await start();
    }, 30_000);
    afterAll(async () => {
      await server?.stop();
    });

    it.each(seedsOr([...seeds]))('seed %i', async (seed) => {
      const report = await runFuzz({ seed, actions: actionsOr(100), target: () => davTarget(server, `fuzz-${seed}`), targetName: name });
      expect(report.quietPoints).toBeGreaterThan(0);
      console.log(`sync fuzz over ${name}: ${JSON.stringify(report)}`);
    }, 300_000);
  });
});
