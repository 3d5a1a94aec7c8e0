/** Escaping of text for HTML and XML output. */

/** "&", "<", ">" and the double quote as entities ("&" first); the single quote stays. */
export function escapeHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

// Characters XML 1.0 does not allow anywhere in a document (lone surrogates included): a part that
// holds one is refused whole by word processors.
const XML_FORBIDDEN = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|\p{Cs}/gu;

/** Text for an XML part: the characters XML forbids removed, then escaped as for HTML. */
export function escapeXmlText(text: string): string {
  return escapeHtml(text.replace(XML_FORBIDDEN, ''));
}
