/**
 * The shared vault storage contract as a browser script: it runs the cases on `DesktopVaultStorage`
 * over whatever host answers the page's bridge (the fake host in Chromium, or the real app when a
 * driver injects this script). Each case opens a vault of its own, so the caller gives one empty
 * folder per case.
 */
import { openVaultFolder } from '../../src/host/vault-storage';
import { runVaultStorageContract, vaultStorageContract, type ContractResult } from '../contract/vault-storage-contract';

async function run(folders: string[]): Promise<ContractResult[]> {
  if (folders.length < vaultStorageContract.length) {
    throw new Error(`нужно ${vaultStorageContract.length} пустых каталогов, дано ${folders.length}`);
  }
  let next = 0;
  return runVaultStorageContract(() => openVaultFolder(folders[next++]));
}

declare global {
  var __pernokaContract: { caseCount: number; run: typeof run } | undefined;
}

globalThis.__pernokaContract = { caseCount: vaultStorageContract.length, run };
