/**
 * The update policy: a check 8 s after it starts and then every 24 h, one run at a time. A newer
 * version is offered in a dialog and installed only on consent; a declined version is not offered
 * again while the page stays loaded. Failures of a run are silent.
 */
import type { DesktopStrings } from '../host/desktop-strings';
import { messageDialog } from '../host/facilities/dialog';
import type { UpdateInfo } from './updater';

export const FIRST_UPDATE_CHECK_MS = 8_000;
export const UPDATE_CHECK_PERIOD_MS = 86_400_000;

export interface PolicyUpdater {
  check(): Promise<UpdateInfo | null>;
  downloadAndInstall(progress?: (share: number) => void): Promise<void>;
}

/** Asks the user; answers the label of the pressed button. */
export type AskDialog = (message: string, options: { title: string; kind: 'info'; buttons: string[] }) => Promise<string>;

export function startUpdatePolicy(updater: PolicyUpdater, texts: DesktopStrings, ask: AskDialog = messageDialog): () => void {
  let declined: string | null = null;
  let busy = false;

  const run = async () => {
    if (busy) return;
    busy = true;
    try {
      const update = await updater.check();
      if (update === null || update.version === declined) return;
      const answer = await ask(texts.update.question(update.version), {
        title: texts.update.title,
        kind: 'info',
        buttons: [texts.update.install, texts.update.later],
      });
      if (answer === texts.update.install) await updater.downloadAndInstall();
      else declined = update.version;
    } catch {
      // A failed check, dialog, download or installation ends this run; the next comes on schedule.
    } finally {
      busy = false;
    }
  };

  const first = setTimeout(() => void run(), FIRST_UPDATE_CHECK_MS);
  const daily = setInterval(() => void run(), UPDATE_CHECK_PERIOD_MS);
  return () => {
    clearTimeout(first);
    clearInterval(daily);
  };
}
