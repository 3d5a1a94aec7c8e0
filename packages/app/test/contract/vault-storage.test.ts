import { afterEach } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { DesktopVaultStorage } from '../../src/host/vault-storage';
import { MemoryVaultStorage } from '../../src/vault/memory';
import type { VaultStorage } from '../../src/vault/storage';
import { startFakeHostWithVault } from '../fake-host/use-fake-host';
import { vaultStorageContract } from './vault-storage-contract';

const storages: [string, () => VaultStorage][] = [
  ['MemoryVaultStorage', () => new MemoryVaultStorage()],
  ['DesktopVaultStorage on the fake host', () => new DesktopVaultStorage(startFakeHostWithVault('/home/user/Мой vault').vaultRoot!)],
];

afterEach(() => {
  setBridgeTransport(null);
});

describe.each(storages)('VaultStorage contract: %s', (_name, make) => {
  it.each(vaultStorageContract.map((c) => [c.name, c] as const))('%s', async (_caseName, contractCase) => {
    await contractCase.run(make());
  });
});
