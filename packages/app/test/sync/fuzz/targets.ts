/** The fuzzer's targets besides the memory one: the folder target and a fresh collection on a WebDAV server. */
import { LocalFolderBackend, WebDavBackend } from '../../../src/sync';
import { MemoryVaultStorage, toBase64, utf8Encode } from '../../../src/vault';
import type { DavServer } from '../dav-servers.mjs';
import type { Connect } from './model';

/** The folder target: every device's own backend over one folder, with the folder's clock. */
export function folderTarget(): Connect {
  let clock = 1_700_000_000_000;
  const now = () => (clock += 7);
  const folder = new MemoryVaultStorage({ now });
  return () => new LocalFolderBackend(folder, { now });
}

/** A fresh collection on the server for one run. */
export async function davTarget(server: DavServer, name: string): Promise<Connect> {
  const authorization = `Basic ${toBase64(utf8Encode(`${server.username}:${server.password}`))}`;
  const baseUrl = `${server.baseUrl}${name}/`;
  const made = await fetch(baseUrl, { method: 'MKCOL', headers: { Authorization: authorization } });
  if (made.status !== 201) throw new Error(`MKCOL ${baseUrl}: ${made.status}`);
  return () => new WebDavBackend({ baseUrl, authorization });
}

