import type { LanguageDescription } from '@codemirror/language';
import { languages } from '@codemirror/language-data';

/** The languages a fenced code block can name, in matching order. */
export const CODE_LANGUAGE_NAMES = [
  'JavaScript', 'TypeScript', 'JSX', 'TSX', 'HTML', 'CSS', 'JSON', 'Python', 'Rust', 'Go', 'Java', 'Kotlin',
  'Swift', 'C', 'C++', 'C#', 'PHP', 'Ruby', 'Shell', 'SQL', 'YAML', 'TOML', 'XML', 'diff',
] as const;

/**
 * The catalogue's descriptions of those languages. Each loads its grammar the first time a block names
 * it (a chunk of its own in the build), keeps it once loaded and tries again after a failed load.
 */
export const codeBlockLanguages: readonly LanguageDescription[] = CODE_LANGUAGE_NAMES.flatMap((name) => {
  const found = languages.find((language) => language.name === name);
  return found ? [found] : [];
});
