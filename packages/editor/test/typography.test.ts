import { describe, expect, it } from 'vitest';
import { defaultTypography, editorFontStacks, typographyStyle, type EditorTypography } from '../src';

const vars = (typography?: EditorTypography) =>
  Object.fromEntries(typographyStyle(typography).split('; ').map((declaration) => declaration.split(': ') as [string, string]));

describe('typography variables', () => {
  it('list the eight variables in order', () => {
    expect(typographyStyle()).toBe(
      `--p-fs: 16.00px; --p-lh: 1.650; --p-col: 640px; --p-face: ${editorFontStacks.sans}; --p-pad-y: 36px; --p-pad-x: 16px; --p-list-indent: 24px; --p-list-mark-color: var(--text-secondary)`,
    );
  });

  it.each<[string, EditorTypography, Record<string, string>]>([
    ['compact', { ...defaultTypography, compact: true }, { '--p-fs': '14.50px', '--p-lh': '1.500', '--p-pad-y': '24px', '--p-pad-x': '10px' }],
    ['serif', { ...defaultTypography, family: 'serif' }, { '--p-fs': '17.00px', '--p-face': editorFontStacks.serif }],
    ['full column', { ...defaultTypography, column: 'full' }, { '--p-col': 'none' }],
    ['compact with wide margins', { ...defaultTypography, compact: true, margins: 'wide' }, { '--p-pad-x': '20px' }],
    ['narrow margins', { ...defaultTypography, margins: 'narrow' }, { '--p-pad-x': '8px' }],
    ['large serif, loose', { size: 20, lineHeight: 1.85, column: 720, family: 'serif', compact: false }, { '--p-fs': '21.25px', '--p-lh': '1.850', '--p-col': '720px' }],
    ['compact serif 18', { size: 18, lineHeight: 1.45, column: 640, family: 'serif', compact: true }, { '--p-fs': '17.33px', '--p-lh': '1.318' }],
    ['any other family is sans', { ...defaultTypography, family: 'mono' }, { '--p-face': editorFontStacks.sans, '--p-fs': '16.00px' }],
    ['lists', { ...defaultTypography, listIndent: 'wide', listMarkColor: 'accent' }, { '--p-list-indent': '40px', '--p-list-mark-color': 'var(--accent)' }],
    ['no list indent, text marks', { ...defaultTypography, listIndent: 'none', listMarkColor: 'text' }, { '--p-list-indent': '0px', '--p-list-mark-color': 'var(--text)' }],
    ['missing optional fields take the defaults', { size: 16, lineHeight: 1.65, column: 640, family: 'sans', compact: false }, { '--p-pad-x': '16px', '--p-list-indent': '24px' }],
  ])('%s', (_name, typography, expected) => {
    expect(vars(typography)).toMatchObject(expected);
  });
});
