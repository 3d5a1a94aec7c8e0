/** The text the sync indicator shows for a failed write. */
import type { ErrorTexts } from '../i18n';

/**
 * Matched on the error's name when it has one, else on the error as text, ignoring case: no space,
 * an unavailable folder, or else the write-failure text. (A failed write is never a damaged file:
 * the read message would send the user to a file that was never at fault.)
 */
export function mapWriteError(error: unknown, texts: ErrorTexts): string {
  const name = error instanceof Error && error.name !== '' && error.name !== 'Error' && error.name !== 'HostError' ? error.name : null;
  const text = name ?? (error instanceof Error ? error.message : String(error));
  if (/quota|space|ENOSPC/i.test(text)) return texts.errors.noSpace;
  if (/NotAllowed|NotFound|permission/i.test(text)) return texts.errors.folderUnavailable;
  return texts.storage.writeFailed;
}
