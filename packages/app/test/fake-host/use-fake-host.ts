/** The fake host as the bridge transport of a vitest test (jsdom). */
import { setBridgeTransport } from '../../src/host/bridge';
import { FakeHost, type FakeHostOptions } from './fake-host';

/** A new fake host behind the bridge; `setBridgeTransport(null)` puts the default one back. */
export function startFakeHost(options: FakeHostOptions = {}): FakeHost {
  const host = new FakeHost(options);
  setBridgeTransport(host.transport);
  return host;
}

/** A fake host with a vault folder opened and granted, as after the user chose it. */
export function startFakeHostWithVault(root = '/home/user/Заметки', options: FakeHostOptions = {}): FakeHost {
  const host = startFakeHost(options);
  host.fs.addDir(root);
  host.vaultRoot = root;
  host.fs.grants.add(root);
  return host;
}
