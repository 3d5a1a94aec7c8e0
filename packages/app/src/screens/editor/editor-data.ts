/** What the note editor screen derives from the app's state for the editor: plain functions, no React. */
import { typographyStyle, type EditorTypography, type NoteCandidate, type TagCount } from '@pernoka/editor';
import type { EditorPrefs } from '@pernoka/ui';
import type { NoteRecord } from '../../model';
import { noteStemOf } from '../../vault';

const CANDIDATE_LIMIT = 8;

export function typographyOf(prefs: EditorPrefs): EditorTypography {
  return {
    size: prefs.fontSize,
    lineHeight: prefs.lineHeight,
    column: prefs.columnWidth,
    family: prefs.typeface,
    compact: prefs.compact,
    listIndent: prefs.listIndent,
    listMarkColor: prefs.listMarkColor,
    margins: prefs.margins,
  };
}

/** The editor's type variables as a style, so that the title and the blocks around the editor line up with its text. */
export function typographyVariables(typography: EditorTypography): Record<string, string> {
  const out: Record<string, string> = {};
  for (const declaration of typographyStyle(typography).split('; ')) {
    const colon = declaration.indexOf(':');
    if (colon > 0) out[declaration.slice(0, colon).trim()] = declaration.slice(colon + 1).trim();
  }
  return out;
}

export function tagCandidates(tags: readonly TagCount[], prefix: string): TagCount[] {
  return tags
    .filter((entry) => entry.tag.startsWith(prefix))
    .slice(0, CANDIDATE_LIMIT)
    .map(({ tag, count }) => ({ tag, count }));
}

/** The notes to link to for a query: the first 8 whose title holds it, in any letter case; never the note itself (`ownPath`). */
export function noteCandidates(notes: readonly NoteRecord[], query: string, ownPath: string): NoteCandidate[] {
  const needle = query.toLocaleLowerCase();
  const out: NoteCandidate[] = [];
  for (const note of notes) {
    if (out.length === CANDIDATE_LIMIT) break;
    if (note.path !== ownPath && note.title.toLocaleLowerCase().includes(needle)) out.push({ title: note.title, path: note.path });
  }
  return out;
}

/** The note's folders joined with " / "; empty at the vault root. */
export function crumbOf(path: string): string {
  return path.split('/').slice(0, -1).filter(Boolean).join(' / ');
}

/**
 * The file name shown in an empty title field of a note without a title heading. The untitled name,
 * also with the number a free name takes beside an existing one ("Без названия 2"), is only a name
 * for the file: the field stays empty and shows its placeholder.
 */
export function titleFallbackOf(path: string, hasTitle: boolean, untitled: string): string {
  if (hasTitle) return '';
  const stem = noteStemOf(path);
  if (stem === untitled) return '';
  return stem.startsWith(`${untitled} `) && /^[1-9]\d*$/.test(stem.slice(untitled.length + 1)) ? '' : stem;
}

const WEB_ADDRESS = /^(?:https?:)?\/\//i;
const IMAGE_TARGET = /\.(?:png|jpe?g|gif|webp|svg|bmp|avif|heic)$/i;
const NOTE_FILE = /\.(?:md|markdown|txt)$/i;

export const isWebAddress = (target: string) => WEB_ADDRESS.test(target);

/** The target without its query and fragment ends in an image extension. */
export function isImageTarget(target: string): boolean {
  return IMAGE_TARGET.test(target.replace(/[?#].*$/s, ''));
}

/** Dropped files split into the notes to import and the files to attach, each in the order given. */
export function splitDropped<F extends { name: string }>(files: readonly F[]): { notes: F[]; attachments: F[] } {
  const notes: F[] = [];
  const attachments: F[] = [];
  for (const file of files) (NOTE_FILE.test(file.name) ? notes : attachments).push(file);
  return { notes, attachments };
}

const IMAGE_LINK = /!\[([^\]]*)\]\(([^)\s]*)[^)]*\)/g;

/** The width written in the alt text ("|300") of the first image of this target in the text. */
export function imageWidthIn(text: string, target: string): number | undefined {
  for (const match of text.matchAll(IMAGE_LINK)) {
    if (match[2] !== target) continue;
    const width = /\|(\d{1,4})$/.exec(match[1] ?? '');
    return width ? Number(width[1]) : undefined;
  }
  return undefined;
}
