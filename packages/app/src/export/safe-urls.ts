/**
 * The one scheme test of the app: which link targets and image sources may be written into a page
 * or opened. Stored note text keeps its links as written; only rendering and opening consult this.
 */

const SCHEME = /^([a-z][a-z0-9+.-]*):/i;
const LINK_SCHEMES = new Set(['http', 'https', 'mailto']);
const IMAGE_SCHEMES = new Set(['http', 'https']);
const IMAGE_DATA_URL = /^data:image\/(?:png|jpeg|jpg|gif|webp|avif);base64,[A-Za-z0-9+/=\s]*$/i;

/**
 * The scheme of a value, lower-cased, or null. Every character up to U+0020 and U+007F is dropped
 * first, so blanks, tabs and control characters inside a scheme cannot hide it.
 */
function schemeOf(value: string): string | null {
  let form = '';
  for (const char of value) {
    const code = char.codePointAt(0)!;
    if (code > 32 && code !== 127) form += char;
    // A scheme ends at the first ":"; nothing after it matters.
    if (char === ':') break;
  }
  const match = SCHEME.exec(form);
  return match === null ? null : match[1].toLowerCase();
}

/** The link target to write, trimmed; empty when the link must be dropped. */
export function safeLinkHref(href: string): string {
  const value = href.trim();
  if (value === '') return '';
  const scheme = schemeOf(value);
  return scheme === null || LINK_SCHEMES.has(scheme) ? value : '';
}

/** The image source to write, trimmed; empty when the image must be replaced by its alt text. */
export function safeImageSrc(src: string): string {
  const value = src.trim();
  if (value === '') return '';
  const scheme = schemeOf(value);
  if (scheme === null || IMAGE_SCHEMES.has(scheme)) return value;
  return IMAGE_DATA_URL.test(value) ? value : '';
}
