/** Opening URLs and files with the system's default handler. */
import { invoke } from '../bridge';

/** mailto, tel, http and https only; the host refuses anything else. */
export async function openUrl(url: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url });
}

/** An absolute path inside a granted root. */
export async function openPath(path: string): Promise<void> {
  await invoke('plugin:opener|open_path', { path });
}
