/** The tree of the page's own Markdown parser. */

export type MarkdownInline =
  | { type: 'text'; text: string }
  | { type: 'code'; text: string }
  | { type: 'image'; src: string; alt: string }
  | { type: 'wiki'; target: string; label: string }
  | { type: 'footnote'; label: string }
  | { type: 'link'; href: string; children: MarkdownInline[] }
  | { type: 'strong' | 'em' | 'strike' | 'mark'; children: MarkdownInline[] }
  | { type: 'break' };

export interface MarkdownListItem {
  inline: MarkdownInline[];
  /** true or false for a task item, null otherwise. */
  checked: boolean | null;
  level: number;
  /** The number written before a numbered item ("3." gives 3); absent for a bullet. */
  number?: number;
}

/** A table column's alignment, from its separator cell (":--", ":-:", "--:"). */
export type MarkdownAlign = 'left' | 'center' | 'right' | null;

export type MarkdownBlock =
  | { type: 'code'; lang: string; text: string }
  | { type: 'heading'; level: number; inline: MarkdownInline[] }
  | { type: 'hr' }
  | { type: 'footnoteDef'; label: string; inline: MarkdownInline[] }
  | { type: 'quote'; blocks: MarkdownBlock[] }
  | { type: 'table'; header: MarkdownInline[][]; rows: MarkdownInline[][][]; align?: MarkdownAlign[] }
  | { type: 'list'; ordered: boolean; items: MarkdownListItem[] }
  | { type: 'paragraph'; inline: MarkdownInline[] };
