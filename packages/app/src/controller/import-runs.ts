/**
 * What the import screen's runs are given of the controller: the open vault, the locale, the count
 * of writes in flight, and the lists in the state, whose refreshes for the run's own files are held
 * while it writes.
 */
import type { ImportRunContext } from '../import';
import type { AppController } from './controller';
import { HELD_REFRESH_MS } from './constants';
import { holdRefreshes } from './vault-lifecycle';

/** `catchUpMs`: how long the run's own changes wait at most before the lists take them. */
export function importContextOf(c: AppController, catchUpMs = HELD_REFRESH_MS): ImportRunContext {
  return {
    store: () => c.vault,
    locale: () => c.getState().locale,
    track: (job) => c.writes.track(job),
    holdRefreshes: (owns) => holdRefreshes(c, owns, catchUpMs),
  };
}
