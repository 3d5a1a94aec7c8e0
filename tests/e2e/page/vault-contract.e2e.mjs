// The shared vault storage contract on DesktopVaultStorage over the fake host, in Chromium: the real
// fetch transport, real headers and real byte bodies.
import { check, withPage } from './harness.mjs';

export const tests = [
  {
    name: 'every case of the vault storage contract holds for DesktopVaultStorage',
    async run(env) {
      await withPage(env, {}, async ({ page, errors }) => {
        await page.goto(`${env.baseUrl}/__test/vault-contract.html`);
        const results = await page.evaluate(async () => {
          const count = globalThis.__pernokaContract.caseCount;
          const folders = Array.from({ length: count }, (_, i) => `/home/user/Заметки ${i + 1}`);
          for (const folder of folders) globalThis.__fakeHost.fs.addDir(folder);
          return globalThis.__pernokaContract.run(folders);
        });
        const failures = results.filter((r) => !r.ok).map((r) => `${r.name}: ${r.error}`);
        check(results.length > 0, 'no contract case ran');
        check(failures.length === 0, `contract cases failed:\n${failures.join('\n')}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
];
