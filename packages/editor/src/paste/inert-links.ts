/**
 * Addresses the preview never follows: a pasted page may carry script or inline-data addresses in
 * its links. They stay in the text as written; a click on such a link is left to the editor.
 */
const INERT = /^(?:javascript|vbscript|data):/i;

export function isInertLinkTarget(target: string): boolean {
  // Browsers ignore control characters and blanks inside a scheme: "java\tscript:" still runs.
  return INERT.test(target.replace(/[\u0000-\u0020\u007f]/g, ''));
}
