/** The host process. */
import { invoke } from '../bridge';

/** Restarts the program; the host never answers, the page goes away with it. */
export async function restart(): Promise<void> {
  await invoke('plugin:process|restart', {});
}
