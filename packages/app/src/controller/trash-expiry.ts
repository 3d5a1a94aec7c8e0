/** Trash entries are kept for 30 days; each opened vault removes the older ones once. */
import { TRASH_RETENTION_MS } from '../notes';
import type { AppController } from './controller';

export type TrashExpiryContext = Pick<AppController, 'vault' | 'writes' | 'refresh'>;

/**
 * Removes the trash entries older than 30 days from the open vault and answers their number. A vault
 * without such entries is left unwritten; a failure leaves the trash as it is until the next opening.
 */
export async function purgeExpiredTrash(c: TrashExpiryContext): Promise<number> {
  const store = c.vault;
  if (store === null || store.unreadable) return 0;
  const cutoff = store.now() - TRASH_RETENTION_MS;
  if (!store.listTrash().some((entry) => entry.deletedAt < cutoff)) return 0;
  try {
    const removed = await c.writes.track(() => store.purgeTrash());
    if (removed > 0 && c.vault === store) await c.refresh();
    return removed;
  } catch (error) {
    console.error('[pernoka] trash expiry failed', error);
    return 0;
  }
}
