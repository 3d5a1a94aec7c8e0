/** Colours, font stacks and the style sheet of exported pages (the HTML export and the printed PDF). */

export const exportPalette = Object.freeze({
  bg: '#FBFAF7',
  text: '#38342E',
  textSecondary: '#726C60',
  textTertiary: '#B6AFA2',
  surface: '#F3F1EA',
  line: '#EAE6DB',
  accent: '#B5503C',
  accentSoft: '#F6E7E2',
});

/** Named, not embedded: the reader's system supplies them or the next in the stack. */
export const exportFonts = Object.freeze({
  serif: '"Source Serif 4", Georgia, "Iowan Old Style", serif',
  sans: '"Golos Text", "Segoe UI", system-ui, sans-serif',
  mono: '"JetBrains Mono", ui-monospace, SFMono-Regular, monospace',
});

const p = exportPalette;
const f = exportFonts;

/** One rule a line: selector, then its declarations each ended by ";". */
function rule(selector: string, declarations: string[]): string {
  return `${selector} { ${declarations.map((d) => `${d};`).join(' ')} }`;
}

const bodyRule = rule('body', [
  'margin: 0',
  `background: ${p.bg}`,
  `color: ${p.text}`,
  `font-family: ${f.serif}`,
  'font-size: 17px',
  'line-height: 1.7',
]).replace(' font-size:', '\n  font-size:');

/**
 * Paper: white pages (a tinted page would stop where the text stops, mid-page), and code wrapped
 * at the column instead of cut off behind a scroll bar that cannot scroll.
 */
const printRules = `@media print { ${[
  rule('html, body', ['background: #fff']),
  rule('pre', ['white-space: pre-wrap', 'overflow-wrap: anywhere', 'overflow-x: visible']),
].join(' ')} }`;

/** The page's inline style sheet; it begins and ends with a line break. */
export const exportStylesheet = `\n${[
  rule(':root', ['color-scheme: light']),
  bodyRule,
  rule('main', ['max-width: 640px', 'margin: 0 auto', 'padding: 48px 24px 96px']),
  rule('h1, h2, h3, h4, h5, h6', [`font-family: ${f.sans}`, 'line-height: 1.25', 'margin: 1.6em 0 0.6em']),
  rule('h1', ['font-size: 30px', 'margin-top: 0']),
  rule('p', ['margin: 0 0 1em']),
  rule('a', [`color: ${p.accent}`, 'text-decoration: underline', 'text-decoration-style: dashed']),
  rule('mark', [`background: ${p.accentSoft}`, 'padding: 0 2px']),
  rule('code', [`font-family: ${f.mono}`, 'font-size: 0.9em', `background: ${p.surface}`, 'padding: 1px 4px', 'border-radius: 4px']),
  rule('pre', [`background: ${p.surface}`, 'padding: 14px 16px', 'border-radius: 12px', 'overflow-x: auto']),
  rule('pre code', ['background: none', 'padding: 0']),
  rule('blockquote', [
    'margin: 0 0 1em',
    'padding-left: 16px',
    `border-left: 2.5px solid ${p.line}`,
    `color: ${p.textSecondary}`,
    'font-style: italic',
  ]),
  rule('img', ['max-width: 100%', 'border-radius: 12px']),
  rule('table', ['border-collapse: collapse', 'width: 100%', 'margin: 0 0 1em']),
  rule('th, td', [`border: 1px solid ${p.line}`, 'padding: 6px 10px', 'text-align: left']),
  rule('th', [`background: ${p.surface}`]),
  rule('li.task', ['list-style: none', 'margin-left: -1.2em']),
  rule('.meta', [`font-family: ${f.mono}`, 'font-size: 12px', `color: ${p.textTertiary}`, 'margin-bottom: 32px']),
  rule('.footnote', ['font-size: 14px', `color: ${p.textSecondary}`]),
  rule('@page', ['margin: 18mm']),
  printRules,
].join('\n')}\n`;
