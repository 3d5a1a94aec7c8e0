/** Building a note's record from its text and service metadata, and stamping its front matter. */
import type { NoteRecord } from '../model';
import { joinFrontmatter, splitFrontmatter, summarizeNote } from '../model';
import { indexInputOf, type IndexInput } from '../search';
import { noteStemOf } from '../vault';
import { noteIdForPath } from './naming';
import type { ServiceMeta } from './types';

/** An ISO 8601 UTC text with milliseconds, or null for a time no date can hold. */
export function isoTime(ms: number): string | null {
  const date = new Date(ms);
  return Number.isNaN(date.getTime()) ? null : date.toISOString();
}

/**
 * Stamps the note's front matter from its metadata; a text without front matter
 * is left unchanged. A front matter `id` is adopted into the metadata; otherwise
 * the metadata's id is written. `created` is added when missing, `updated` is
 * always written.
 */
export function stampFrontmatter(text: string, meta: ServiceMeta): string {
  const { frontmatter, body } = splitFrontmatter(text);
  if (frontmatter === null) return text;
  const id = frontmatter.getString('id');
  if (id !== undefined) meta.id = id;
  else frontmatter.set('id', meta.id);
  if (!frontmatter.has('created')) {
    const created = isoTime(meta.createdAt);
    if (created !== null) frontmatter.set('created', created);
  }
  const updated = isoTime(meta.updatedAt);
  if (updated !== null) frontmatter.set('updated', updated);
  return joinFrontmatter(frontmatter, body);
}

/** The id of a note whose front matter id another path holds: its own service id, never the shared one. */
export function fallbackIdFor(path: string, meta: ServiceMeta, sharedId: string): string {
  return meta.id !== sharedId ? meta.id : noteIdForPath(path);
}

/**
 * The record of a plain note. `idHeldElsewhere` tells whether another path keeps
 * the front matter id already; the note then gets its service id instead, so ids
 * stay unique. The metadata is updated from the front matter values found.
 */
export function buildNoteRecord(
  path: string,
  text: string,
  meta: ServiceMeta,
  untitledText: string,
  idHeldElsewhere: (id: string) => boolean,
): NoteRecord {
  return buildNoteEntry(path, text, meta, untitledText, idHeldElsewhere).record;
}

/** `buildNoteRecord` with what the summary found for the search index (plain text and links). */
export function buildNoteEntry(
  path: string,
  text: string,
  meta: ServiceMeta,
  untitledText: string,
  idHeldElsewhere: (id: string) => boolean,
): { record: NoteRecord; input: IndexInput } {
  const summary = summarizeNote(text);
  const f = summary.frontmatter;
  let id = f?.getString('id') ?? meta.id;
  if (idHeldElsewhere(id)) id = fallbackIdFor(path, meta, id);
  const createdAt = f?.getNumber('created') ?? f?.getNumber('createdAt') ?? meta.createdAt;
  const updatedAt = f?.getNumber('updated') ?? f?.getNumber('updatedAt') ?? meta.updatedAt;
  const pinned = f?.getBoolean('pinned') ?? meta.pinned;
  const archived = f?.getBoolean('archived') ?? meta.archived;

  const tags: string[] = [];
  const seen = new Set<string>();
  const fmTags = f ? f.getList('tags').map((tag) => (tag.startsWith('#') ? tag.slice(1) : tag)) : [];
  for (const tag of [...fmTags, ...summary.tags]) {
    if (seen.has(tag)) continue;
    seen.add(tag);
    tags.push(tag);
  }

  const fmTitle = f?.getString('title');
  const stem = noteStemOf(path);
  let title = summary.title;
  if (title === '') title = fmTitle !== undefined && fmTitle !== '' ? fmTitle : '';
  if (title === '') title = stem;
  if (title === '') title = untitledText;

  const record: NoteRecord = {
    id,
    path,
    title,
    snippet: summary.snippet,
    createdAt,
    updatedAt,
    pinned,
    archived,
    tags,
    encrypted: false,
    hasImage: summary.hasImage,
    hasFile: summary.hasFile,
    hasTodo: summary.hasTodo,
    hasLink: summary.hasLink,
    wordCount: summary.wordCount,
    body: text,
  };
  if (summary.title === '' && (fmTitle === undefined || fmTitle === '') && (stem === '' || stem === untitledText)) {
    record.untitled = true;
  }
  if (meta.pinOrder !== undefined) record.pinOrder = meta.pinOrder;

  meta.id = id;
  meta.createdAt = createdAt;
  meta.updatedAt = updatedAt;
  meta.pinned = pinned;
  meta.archived = archived;
  return { record, input: indexInputOf(path, summary) };
}

/** The record of an encrypted note: its metadata, path and stem, nothing of its contents. */
export function encryptedNoteRecord(path: string, meta: ServiceMeta): NoteRecord {
  const record: NoteRecord = {
    id: meta.id,
    path,
    title: noteStemOf(path),
    snippet: '',
    createdAt: meta.createdAt,
    updatedAt: meta.updatedAt,
    pinned: meta.pinned,
    archived: meta.archived,
    tags: [],
    encrypted: true,
    hasImage: false,
    hasFile: false,
    hasTodo: false,
    hasLink: false,
    wordCount: 0,
    body: '',
  };
  if (meta.pinOrder !== undefined) record.pinOrder = meta.pinOrder;
  return record;
}
