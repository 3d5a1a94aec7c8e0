// The built page itself, in Chromium against the fake host.
import { check, withPage } from './harness.mjs';

export const tests = [
  {
    name: 'the page renders and reports ready once, without errors',
    async run(env) {
      await withPage(env, {}, async ({ page, errors }) => {
        await page.goto(`${env.baseUrl}/`);
        await page.waitForFunction(() => globalThis.__fakeHost.shellReadyCount > 0, null, { timeout: 10000 });
        await page.waitForTimeout(300);
        const state = await page.evaluate(() => ({
          ready: globalThis.__fakeHost.shellReadyCount,
          rendered: document.getElementById('root')?.childElementCount ?? 0,
        }));
        check(state.ready === 1, `shell_ready was called ${state.ready} times`);
        check(state.rendered > 0, 'nothing was rendered into #root');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
];
