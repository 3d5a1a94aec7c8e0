/** The local files a note links to or shows: its attachments, as the information panel lists them. */

/** An optional "!", a label without "]", "(", optional blanks, and a target in angle brackets or up to ")" or a blank. */
const LINK = /!?\[[^\]]*\]\(\s*(?:<([^>]*)>|([^)\s]+))/g;
const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

function decoded(target: string): string {
  try {
    return decodeURI(target);
  } catch {
    return target;
  }
}

/** The distinct targets of the text's links and images that are neither web addresses, anchors nor notes, in order. */
export function localAttachmentLinks(text: string): string[] {
  const found = new Set<string>();
  for (const match of text.matchAll(LINK)) {
    const target = match[1] ?? match[2] ?? '';
    if (target === '' || SCHEME.test(target) || target.startsWith('//') || target.startsWith('#') || /\.md$/i.test(target)) continue;
    found.add(decoded(target));
  }
  return [...found];
}
