/**
 * What a wiki link points to. "[[Note#Heading|shown]]" names the note "Note"; the heading after "#"
 * and the shown text after "|" are not part of the note's title.
 */
export interface WikiTarget {
  /** The note title (or file name) before any "#" heading, trimmed. */
  title: string;
  /** The heading after "#", trimmed, or null. */
  heading: string | null;
}

/** The target of a wiki link from its whole text ("[[…]]") or its inner text. */
export function wikiLinkTarget(text: string): WikiTarget {
  let inner = text.startsWith('[[') ? text.slice(2) : text;
  if (inner.endsWith(']]')) inner = inner.slice(0, -2);
  const bar = inner.indexOf('|');
  const target = bar < 0 ? inner : inner.slice(0, bar);
  const hash = target.indexOf('#');
  if (hash < 0) return { title: target.trim(), heading: null };
  return { title: target.slice(0, hash).trim(), heading: target.slice(hash + 1).trim() };
}
