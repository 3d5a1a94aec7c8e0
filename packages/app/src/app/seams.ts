/**
 * The parts that plug into the controller (sync backends, encrypted notes, the account, feedback,
 * import and export), assembled once for the app. Each feature adds its one entry here.
 */
import type { AppController } from '../controller';
import type { ControllerSeams } from '../controller/seams';
import { AccountOps, accountContextOf } from '../controller/account-ops';
import { encryptedNotes } from '../controller/encryption';
import { createNoteTransfer } from '../transfer';

export function controllerSeams(controller: AppController): ControllerSeams {
  return {
    encryption: encryptedNotes(controller),
    account: new AccountOps(accountContextOf(controller)),
    transfer: createNoteTransfer(),
  };
}
