/** CSV files (Notion's databases) read into rows and written as a Markdown table. */

/** Rows of fields; quoted fields may hold commas, doubled quotes and line breaks. Blank rows are dropped. */
export function parseCsv(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let field = '';
  let quoted = false;
  let open = false;
  const endField = () => {
    row.push(field);
    field = '';
    open = false;
  };
  const endRow = () => {
    endField();
    rows.push(row);
    row = [];
  };
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (quoted) {
      if (ch === '"') {
        if (text[i + 1] === '"') {
          field += '"';
          i++;
        } else quoted = false;
      } else field += ch;
      continue;
    }
    if (ch === '"') {
      quoted = true;
      open = true;
    } else if (ch === ',') {
      endField();
      open = true;
    } else if (ch === '\n') endRow();
    else if (ch === '\r') {
      if (text[i + 1] === '\n') i++;
      endRow();
    } else {
      field += ch;
      open = true;
    }
  }
  if (open || field !== '' || row.length > 0) endRow();
  return rows.filter((fields) => fields.some((value) => value.trim() !== ''));
}

function cell(value: string): string {
  return value.replace(/\|/g, '\\|').replace(/\n/g, ' ');
}

const line = (cells: string[]) => `| ${cells.join(' | ')} |`;

/** The first row as the header; later rows padded with empty cells or cut to its width. */
export function csvToMarkdownTable(rows: string[][]): string {
  const header = rows[0];
  if (header === undefined) return '';
  const width = header.length;
  const lines = [line(header.map(cell)), line(header.map(() => '---'))];
  for (const row of rows.slice(1)) {
    const cells = Array.from({ length: width }, (_, i) => cell(row[i] ?? ''));
    lines.push(line(cells));
  }
  return lines.join('\n');
}
