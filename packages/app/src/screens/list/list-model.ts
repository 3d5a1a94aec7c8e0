/** Which notes the list shows, in which order, and under which month or pinned captions. */
import { monthKey, monthLabel, type DateTexts } from '../../format';
import type { NoteRecord } from '../../model';
import { normalizeTerm } from '../../model/text';
import type { LibraryScope, SortMode } from '../../state';

export interface ListFilter {
  scope: LibraryScope;
  folder: string | null;
  tag: string | null;
  includeSubfolders: boolean;
}

export interface NoteSection {
  key: string;
  /** Empty for the unlabelled rest. */
  label: string;
  notes: NoteRecord[];
}

export type ListRowItem =
  | { kind: 'section'; key: string; label: string }
  | { kind: 'note'; key: string; note: NoteRecord };

export type SectionTexts = DateTexts & { list: { pinnedSection: string } };

/** The folder part of a note path: everything before the last "/", empty at the root. */
export function folderOf(path: string): string {
  const slash = path.lastIndexOf('/');
  return slash < 0 ? '' : path.slice(0, slash);
}

export function filterNotes(notes: readonly NoteRecord[], filter: ListFilter): NoteRecord[] {
  const tag = filter.tag === null ? null : normalizeTerm(filter.tag);
  return notes.filter((note) => {
    if (filter.scope === 'archive' ? !note.archived : note.archived) return false;
    if (filter.scope === 'pinned' && !note.pinned) return false;
    if (filter.folder !== null) {
      const folder = folderOf(note.path);
      const inside = filter.includeSubfolders && folder.startsWith(`${filter.folder}/`);
      if (folder !== filter.folder && !inside) return false;
    }
    if (tag !== null) {
      const matches = note.tags.some((written) => {
        const normal = normalizeTerm(written);
        return normal === tag || normal.startsWith(`${tag}/`);
      });
      if (!matches) return false;
    }
    return true;
  });
}

const titleCollator = new Intl.Collator('ru', { sensitivity: 'base', numeric: true });

export function sortNotes(notes: readonly NoteRecord[], mode: SortMode | string): NoteRecord[] {
  const sorted = [...notes];
  switch (mode) {
    case 'created':
      return sorted.sort((a, b) => b.createdAt - a.createdAt);
    case 'title':
      return sorted.sort((a, b) => titleCollator.compare(a.title, b.title));
    case 'manual':
      return sorted.sort((a, b) => {
        if (a.pinOrder === undefined) return b.pinOrder === undefined ? 0 : 1;
        if (b.pinOrder === undefined) return -1;
        return a.pinOrder - b.pinOrder;
      });
    default:
      return sorted.sort((a, b) => b.updatedAt - a.updatedAt);
  }
}

export function groupNoteSections(
  notes: readonly NoteRecord[],
  mode: SortMode | string,
  texts: SectionTexts,
  now: number = Date.now(),
): NoteSection[] {
  const sections: NoteSection[] = [];
  const pinned = notes.filter((note) => note.pinned);
  if (pinned.length > 0) sections.push({ key: 'pinned', label: texts.list.pinnedSection, notes: sortNotes(pinned, mode) });
  const rest = sortNotes(
    notes.filter((note) => !note.pinned),
    mode,
  );
  if (rest.length === 0) return sections;
  if (mode === 'title' || mode === 'manual') {
    sections.push({ key: 'all', label: '', notes: rest });
    return sections;
  }
  const timeOf = (note: NoteRecord) => (mode === 'created' ? note.createdAt : note.updatedAt);
  let current: NoteSection | null = null;
  for (const note of rest) {
    const key = monthKey(timeOf(note));
    if (current === null || current.key !== key) {
      current = { key, label: monthLabel(timeOf(note), texts, now), notes: [] };
      sections.push(current);
    }
    current.notes.push(note);
  }
  return sections;
}

export function flattenNoteRows(sections: readonly NoteSection[]): ListRowItem[] {
  const rows: ListRowItem[] = [];
  for (const section of sections) {
    if (section.label !== '') rows.push({ kind: 'section', key: `s:${section.key}`, label: section.label });
    for (const note of section.notes) rows.push({ kind: 'note', key: note.path, note });
  }
  return rows;
}

/** A note's folder relative to the chosen folder, when it lies in a subfolder of it; else null. */
export function folderHintOf(path: string, chosen: string | null): string | null {
  if (chosen === null) return null;
  const folder = folderOf(path);
  if (folder === chosen) return null;
  return folder.startsWith(`${chosen}/`) ? folder.slice(chosen.length + 1) : null;
}
