/** Joins the truthy parts with single blanks, in order. */
export function joinClasses(...parts: Array<string | false | null | undefined | 0>): string {
  return parts.filter(Boolean).join(' ');
}
