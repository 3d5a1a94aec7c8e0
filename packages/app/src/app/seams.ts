/**
 * The parts that plug into the controller (sync backends, encrypted notes, the account, feedback,
 * import and export), assembled once for the app. Each feature adds its one entry here.
 */
import type { AppController } from '../controller';
import type { ControllerSeams } from '../controller/seams';
import { AccountOps, accountContextOf } from '../controller/account-ops';
import { encryptedNotes } from '../controller/encryption';
import { FeedbackOps, feedbackContextOf } from '../controller/feedback-ops';
import { importContextOf } from '../controller/import-runs';
import { SyncOps, syncContextOf } from '../controller/sync-ops';
import { createImportRunner } from '../import';
import { createCloudBackend } from '../sync/cloud';
import { YandexDiskBackend } from '../sync/yandex-disk';
import { createNoteTransfer } from '../transfer';

export function controllerSeams(controller: AppController): ControllerSeams {
  const account = new AccountOps(accountContextOf(controller));
  return {
    sync: new SyncOps(syncContextOf(controller), {
      cloud: (options) => createCloudBackend({ ...options, session: account.client }),
      yandex: (options) => new YandexDiskBackend(options),
    }),
    encryption: encryptedNotes(controller),
    account,
    feedback: new FeedbackOps(feedbackContextOf(controller)),
    transfer: createNoteTransfer(),
    importer: createImportRunner(importContextOf(controller)),
  };
}
