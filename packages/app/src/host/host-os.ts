/** Which operating system the host runs on, asked once per page load. */
import { invoke } from './bridge';

export type HostOs = 'macos' | 'linux' | 'windows';

/** How long the page waits for `host_os` before it assumes "windows". */
export const HOST_OS_TIMEOUT_MS = 1500;

let found: Promise<HostOs> | null = null;

function probe(): Promise<HostOs> {
  return new Promise<HostOs>((resolve) => {
    const timer = setTimeout(() => resolve('windows'), HOST_OS_TIMEOUT_MS);
    invoke<unknown>('host_os').then(
      (answer) => {
        clearTimeout(timer);
        resolve(answer === 'macos' || answer === 'linux' ? answer : 'windows');
      },
      () => {
        clearTimeout(timer);
        resolve('windows');
      },
    );
  });
}

/** "macos", "linux" or "windows"; never fails. The first answer holds for the rest of the page load. */
export function detectHostOs(): Promise<HostOs> {
  found ??= probe();
  return found;
}
