/**
 * Where a link clicked in a note may go: web and mail addresses to the system's browser or mail
 * program, vault files to the attachment opening (which accepts only attachment types), anything
 * else nowhere. The scheme test is the export's, the one the app has.
 */
import { safeLinkHref } from '../../export';
import { checkVaultPath } from '../../vault';

export type LinkOpening = { kind: 'web'; url: string } | { kind: 'vault'; path: string } | { kind: 'refused' };

const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

export function linkOpening(target: string): LinkOpening {
  const href = safeLinkHref(target);
  if (href === '') return { kind: 'refused' };
  if (SCHEME.test(href)) return { kind: 'web', url: href };
  if (href.startsWith('//')) return { kind: 'web', url: `https:${href}` };
  // A vault path as a link writes it: without query or fragment, percent escapes read.
  let path = href.replace(/[?#].*$/s, '');
  try {
    path = decodeURI(path);
  } catch {
    // Kept as written.
  }
  try {
    checkVaultPath(path);
  } catch {
    return { kind: 'refused' };
  }
  return { kind: 'vault', path };
}
