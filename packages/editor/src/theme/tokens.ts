/** Font stacks of the editor: the page's design token first, then the bundled face and system fallbacks. */
export const editorFontStacks = {
  sans: 'var(--font-sans, "Golos Text", system-ui, sans-serif)',
  serif: 'var(--font-serif, "Source Serif 4", Georgia, serif)',
  mono: 'var(--font-mono, "JetBrains Mono", ui-monospace, monospace)',
} as const;

/** Colours of code tokens, from the theme's code tokens with fallbacks to its text colours. */
export const codeTokenColors = {
  keyword: 'var(--code-keyword, var(--accent))',
  string: 'var(--code-string, var(--text-secondary))',
  number: 'var(--code-number, var(--text-secondary))',
  comment: 'var(--code-comment, var(--text-tertiary))',
  function: 'var(--code-function, var(--accent-on-soft, var(--accent)))',
} as const;

export interface HeadingLevelStyle {
  /** Font size as a multiple of the base size. */
  size: number;
  weight: number;
  letterSpacing: string;
  lineHeight: number;
}

/** Heading levels 1 to 6; levels 5 and 6 are smaller than body text but heavier and wider spaced. */
export const headingScale: readonly HeadingLevelStyle[] = [
  { size: 1.875, weight: 700, letterSpacing: '-0.02em', lineHeight: 1.2 },
  { size: 1.5, weight: 700, letterSpacing: '-0.02em', lineHeight: 1.25 },
  { size: 1.25, weight: 600, letterSpacing: '-0.01em', lineHeight: 1.3 },
  { size: 1.0625, weight: 600, letterSpacing: '0', lineHeight: 1.4 },
  { size: 0.9375, weight: 700, letterSpacing: '0.01em', lineHeight: 1.45 },
  { size: 0.84375, weight: 700, letterSpacing: '0.04em', lineHeight: 1.5 },
];
