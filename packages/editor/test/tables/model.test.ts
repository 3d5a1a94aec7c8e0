import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import { noteEditorExtensions } from '../../src/extensions';
import {
  escapeCellText,
  formatTable,
  insertTableRow,
  moveTableColumn,
  moveTableRow,
  removeTableColumn,
  removeTableRow,
  setColumnAlign,
  setTableCell,
  splitTableCells,
  tableAt,
  tableEnter,
  type MarkdownTable,
} from '../../src/tables';
import { editorOn, parse, run } from '../commands/fixture';

function at(marked: string): MarkdownTable | null {
  const { doc, selection } = parse(marked);
  const state = EditorState.create({ doc, selection, extensions: noteEditorExtensions() });
  return tableAt(state);
}

const table = (rows: string[][], header = true, extra: Partial<MarkdownTable> = {}): MarkdownTable => ({
  firstLine: 1,
  lastLine: rows.length + (header ? 1 : 0),
  rows,
  aligns: rows[0]!.map(() => 'none' as const),
  header,
  row: 0,
  column: 0,
  ...extra,
});

describe('table model', () => {
  it('reads rows, alignments, header and the cursor cell; pipes in code are no table', () => {
    expect(at('| a | b |\n|:--|:-:|\n| 1 | 2⸱ |\n| 3 |')).toEqual({
      firstLine: 1,
      lastLine: 4,
      rows: [['a', 'b'], ['1', '2'], ['3', '']],
      aligns: ['left', 'center'],
      header: true,
      row: 1,
      column: 1,
    });
    expect(at('| a | b | c |\n|---|⸱--|')?.aligns).toEqual(['none', 'none', 'none']);
    expect(at('```\n| a⸱ |\n```')).toBeNull();
    expect(at('| a | b |\n|---|---|⸱')?.row).toBe(0);
    expect(at('| a \\| b |⸱')?.rows).toEqual([['a \\| b']]);
  });

  it.each([
    ['header, centred column', table([['a', 'bb'], ['ccc', 'd']], true, { aligns: ['none', 'center'] }), '| a   | bb  |\n| --- | :-: |\n| ccc | d   |'],
    ['one short cell widens to 3, no delimiter row without a header', table([['x']], false), '| x   |'],
    ['widths count code points: Cyrillic 4, one emoji counts 1', table([['мама', '😀']]), '| мама | 😀   |\n| ---- | --- |'],
    ['an escaped pipe keeps its backslash and counts 2', table([['a\\|b']], false), '| a\\|b |'],
    ['missing alignments and ragged rows', table([['a', 'b'], ['1']], true, { aligns: ['right'] }), '| a   | b   |\n| --: | --- |\n| 1   |     |'],
  ])('formatTable: %s', (_name, model, text) => {
    expect(formatTable(model)).toBe(text);
  });

  it('escapes cell text and splits cells at unescaped pipes only', () => {
    expect(escapeCellText('a|b\\|c\r\nd||')).toBe('a\\|b\\|c d\\|\\|');
    expect(splitTableCells('  | a |  b\\|c |x').map((c) => c.text)).toEqual(['a', 'b\\|c']);
    expect(splitTableCells('| lone').map((c) => c.text)).toEqual(['lone']);
    expect(splitTableCells('no pipes')).toEqual([]);
  });

  it('operations return new models and refuse what cannot be done', () => {
    const t = table([['h1', 'h2'], ['a', 'b']]);
    expect(insertTableRow(t, 'above').rows).toEqual([['h1', 'h2'], ['', ''], ['a', 'b']]);
    expect(removeTableRow(t)).toBeNull();
    expect(removeTableRow(table([['only']], false))).toBeNull();
    expect(removeTableColumn(table([['one']]))).toBeNull();
    expect(moveTableRow(t, 1, 0)).toBeNull();
    expect(moveTableColumn(t, 0, 1)).toMatchObject({ rows: [['h2', 'h1'], ['b', 'a']], column: 1 });
    expect(setColumnAlign(table([['a'], ['b']], false), 'right')).toMatchObject({ header: true, aligns: ['right'] });
    expect(setTableCell(t, 1, 0, 'x|y').rows[1]).toEqual(['x\\|y', 'b']);
    expect(t.rows).toEqual([['h1', 'h2'], ['a', 'b']]);
  });
});

describe('Enter in a table', () => {
  it.each([
    ['in the middle of a row it does nothing', '| a⸱ | b |\n|---|---|', true, '| a⸱ | b |\n|---|---|'],
    ['at the end of the last line it goes on', '| a | b |\n|---|---|⸱', false, '| a | b |\n|---|---|⸱'],
    ['in a code block it goes on', '```\n| a⸱ |\n```', false, '```\n| a⸱ |\n```'],
  ])('%s', (_name, before, handled, after) => {
    expect(run(before, tableEnter)).toEqual([handled, after]);
  });
});

describe('rewrite when the cursor leaves a table', () => {
  const leave = async (marked: string, to: number | ((doc: string) => number)) => {
    const editor = editorOn(marked);
    const target = typeof to === 'number' ? to : to(editor.view.state.doc.toString());
    editor.view.dispatch({ selection: { anchor: target } });
    await Promise.resolve();
    await Promise.resolve();
    const text = editor.view.state.doc.toString();
    editor.view.destroy();
    return text;
  };

  it.each([
    ['one short cell widens, no delimiter row', '|x⸱|\n\nafter', (d: string) => d.length, '| x   |\n\nafter'],
    ['two rows get a delimiter row', '|a|b⸱|\n|c|d|\n\nafter', (d: string) => d.length, '| a   | b   |\n| --- | --- |\n| c   | d   |\n\nafter'],
    ['moving between rows of one table rewrites nothing', '|a|b⸱|\n|c|d|', (d: string) => d.length - 1, '|a|b|\n|c|d|'],
    ['pipes in code are left alone', '```\n|a⸱|\n```\nafter', (d: string) => d.length, '```\n|a|\n```\nafter'],
  ])('%s', async (_name, marked, to, expected) => {
    expect(await leave(marked, to)).toBe(expected);
  });
});
