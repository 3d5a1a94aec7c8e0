export { parseCellInline, renderCellInline, type TableCellSegment } from './cell-inline';
export { formatTableOnLeave, tableEditing, tableEnter } from './editing';
export { columnAlign, isDelimiterRow, isPipeLine, splitTableCells, tableColumnAt, type ColumnAlign, type TableCell } from './grammar';
export {
  escapeCellText,
  formatTable,
  insertTableColumn,
  insertTableRow,
  moveTableColumn,
  moveTableRow,
  removeTableColumn,
  removeTableRow,
  setColumnAlign,
  setTableCell,
  tableAt,
  tableChange,
  toggleTableHeader,
  withForcedHeader,
  type MarkdownTable,
} from './model';
export { findTableSpans, mergeLineRanges, tableLineRange, tableSpans, updateTableSpans, type TableSpan, type TableSpansValue } from './spans';
export { parseTableSource, TableViewWidget } from './view-widget';
