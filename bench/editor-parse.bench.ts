/**
 * Editor parse benchmark: the note dialect's parser against the stock Lezer Markdown parser with the
 * GitHub-flavoured extensions, on the same generated notes in the same run: a full parse of a 1 MB and
 * a 5 MB note, and the incremental reparse after one keystroke in the middle. Beside them: the editor's
 * whole language parser (the dialect with code blocks and embedded HTML parsed by their own grammars)
 * and the library's base dialect without the app's own constructs.
 */
import { TreeFragment, type Parser, type Tree } from '@lezer/common';
import { markdownLanguage } from '@codemirror/lang-markdown';
import { GFM, parser as stockMarkdown, type MarkdownParser } from '@lezer/markdown';
import { it } from 'vitest';
import { generateLargeNote } from './corpus';

// The editor's modules are loaded at run time: the bench project does not compile the editor's sources.
/* eslint-disable @typescript-eslint/no-explicit-any */
const syntax: any = await import(/* @vite-ignore */ new URL('../packages/editor/src/syntax/index.ts', import.meta.url).href);

const stock: Parser = stockMarkdown.configure([GFM]);

/**
 * Median timings of several runs, taking the contenders in turn within each round so that they share
 * the machine's ups and downs (the first round only warms the code up).
 */
function interleaved(rounds: number, runs: Array<() => void>): number[] {
  const samples = runs.map(() => [] as number[]);
  for (let round = 0; round <= rounds; round++) {
    runs.forEach((run, index) => {
      const start = performance.now();
      run();
      if (round > 0) samples[index].push(performance.now() - start);
    });
  }
  return samples.map((list) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)]);
}

/** The reparse after typing one character in the middle of the text. */
function keystroke(parser: Parser, text: string): () => void {
  const tree: Tree = parser.parse(text);
  const at = text.indexOf('\n', text.length >> 1) + 1 || text.length >> 1;
  const edited = `${text.slice(0, at)}x${text.slice(at)}`;
  const fragments = TreeFragment.applyChanges(TreeFragment.addTree(tree), [{ fromA: at, toA: at, fromB: at, toB: at + 1 }]);
  return () => void parser.parse(edited, fragments);
}

function row(name: string, value: number, unit: string, note = ''): void {
  console.log(`${name.padEnd(48)} ${value.toFixed(2).padStart(10)} ${unit}${note ? `  ${note}` : ''}`);
}

it('parses long notes about as fast as the stock parser', async () => {
  // The languages load once, so that the editor's parser also parses code blocks as it does in the editor.
  await Promise.all(syntax.codeBlockLanguages.map((language: any) => language.load()));
  const contenders: Array<[string, Parser]> = [
    ['stock GFM', stock],
    ['note dialect', (markdownLanguage.parser as MarkdownParser).configure([...syntax.noteSyntaxExtensions])],
    ['editor (dialect with code and HTML inside)', syntax.noteMarkdown().language.parser],
    ['base (GFM, sub, sup, emoji)', markdownLanguage.parser],
  ];
  const goals: string[] = [];
  for (const megabytes of [1, 5]) {
    const text = generateLargeNote(megabytes * 1_000_000);
    const full = interleaved(megabytes === 1 ? 9 : 5, contenders.map(([, parser]) => () => void parser.parse(text)));
    const edit = interleaved(21, contenders.map(([, parser]) => keystroke(parser, text)));
    for (const [label, figures] of [['full parse', full], ['keystroke reparse', edit]] as const) {
      contenders.forEach(([name], index) => row(`${megabytes} MB ${label}, ${name}`, figures[index], 'ms'));
      const ratio = figures[1] / figures[0];
      row(`ratio ${megabytes} MB ${label}, note dialect/stock`, ratio, 'x', '(target <= 1.3)');
      row(`ratio ${megabytes} MB ${label}, editor/stock`, figures[2] / figures[0], 'x');
      row(`ratio ${megabytes} MB ${label}, note dialect/base`, figures[1] / figures[3], 'x', '(the own constructs alone)');
      goals.push(`${megabytes} MB ${label} ${ratio <= 1.3 ? 'met' : 'missed'}`);
    }
  }
  console.log(`goals: ${goals.join(', ')}`);
});
