/** Records of the note model. */
import type { Frontmatter } from './frontmatter';

/** One note as the store, the index, the application state and every screen see it. */
export interface NoteRecord {
  /** Front matter `id`, else the store's service record id. */
  id: string;
  /** Vault-relative path in normal form. */
  path: string;
  /** Display title, never empty. */
  title: string;
  /** The summary's snippet; empty for an encrypted note. */
  snippet: string;
  createdAt: number;
  updatedAt: number;
  pinned: boolean;
  archived: boolean;
  /** Front matter tags, then inline tags, without "#". */
  tags: string[];
  encrypted: boolean;
  hasImage: boolean;
  hasFile: boolean;
  hasTodo: boolean;
  hasLink: boolean;
  wordCount: number;
  /** The whole file text as read, front matter included; empty for an encrypted note. */
  body: string;
  /** Position in the manual sort; only when the service record has one. */
  pinOrder?: number;
  /** Present, and true, only when the note has no title of its own. */
  untitled?: boolean;
}

export interface WikiLinkRef {
  target: string;
  /** Offsets of the whole link in the text, end exclusive. */
  start: number;
  end: number;
  anchor?: string;
  alias?: string;
}

export interface LinkRef {
  /** The link began with "!". */
  image: boolean;
  /** The bracketed text as written. */
  text: string;
  /** The destination, percent-decoded as a URI. */
  url: string;
  start: number;
  end: number;
}

export interface WordToken {
  term: string;
  start: number;
  end: number;
}

/** What `summarizeNote` finds in a note's text. */
export interface NoteSummary {
  title: string;
  snippet: string;
  tags: string[];
  wikiLinks: WikiLinkRef[];
  links: LinkRef[];
  hasImage: boolean;
  hasFile: boolean;
  hasTodo: boolean;
  hasLink: boolean;
  wordCount: number;
  frontmatter: Frontmatter | null;
  body: string;
  /** Plain text of the whole body, computed on first read. */
  readonly plain: string;
}
