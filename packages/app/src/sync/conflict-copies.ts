/** Names of conflict copies: beside the path, the stem, a blank and a suffix, never over another file. */
import { titleWithSuffix, uniqueNameAsync } from '../notes/naming';
import { baseNameOf, parentPathOf } from '../vault';

/** The stem and the extension a copy keeps: ".md.enc" or ".md" for notes, the file's own otherwise. */
export function copyParts(path: string): { stem: string; extension: string } {
  const base = baseNameOf(path);
  const lower = base.toLowerCase();
  // The extension keeps its letter case: an encrypted container never gets a plain note's name.
  if (lower.endsWith('.md.enc')) return { stem: base.slice(0, -7), extension: base.slice(-7) };
  if (lower.endsWith('.md')) return { stem: base.slice(0, -3), extension: base.slice(-3) };
  const dot = base.lastIndexOf('.');
  return dot > 0 ? { stem: base.slice(0, dot), extension: base.slice(dot) } : { stem: base, extension: '' };
}

/**
 * The copy's path: "{stem} {suffix}{extension}" in the path's folder, or the first numbered form of it
 * that `taken` says is free, so an earlier copy of the same name is never replaced. A long stem is cut
 * so that the suffix stays whole in the name and its numbered forms: the copy is still told for one.
 */
export function conflictPathFor(
  path: string,
  suffix: string,
  taken: (candidate: string) => boolean | Promise<boolean>,
): Promise<string> {
  const { stem, extension } = copyParts(path);
  return uniqueNameAsync(parentPathOf(path), titleWithSuffix(stem, suffix, extension), extension, taken);
}
