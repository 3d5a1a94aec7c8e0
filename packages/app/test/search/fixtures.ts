import type { NoteRecord } from '../../src/model';
import { summarizeNote } from '../../src/model';
import { noteStemOf } from '../../src/vault';

/** A record as the note store builds it from a text (without a service record). */
export function record(path: string, body: string, extra: Partial<NoteRecord> = {}): NoteRecord {
  const summary = summarizeNote(body);
  const fmTags = summary.frontmatter?.getList('tags').map((tag) => tag.replace(/^#/, '')) ?? [];
  return {
    id: summary.frontmatter?.getString('id') ?? `id:${path}`,
    path,
    title: summary.title || noteStemOf(path),
    snippet: summary.snippet,
    createdAt: 0,
    updatedAt: 0,
    pinned: false,
    archived: false,
    tags: [...new Set([...fmTags, ...summary.tags])],
    encrypted: false,
    hasImage: summary.hasImage,
    hasFile: summary.hasFile,
    hasTodo: summary.hasTodo,
    hasLink: summary.hasLink,
    wordCount: summary.wordCount,
    body,
    ...extra,
  };
}

export function encryptedRecord(path: string, extra: Partial<NoteRecord> = {}): NoteRecord {
  return record(path, '', { title: noteStemOf(path), encrypted: true, snippet: '', ...extra });
}
