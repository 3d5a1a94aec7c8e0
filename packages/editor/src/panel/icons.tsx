/** Stroked line icons of the formatting panel on a 24-unit view box: buttons at 19 px, menu glyphs at 18 px. */
import { memo, type ReactElement } from 'react';

const paths = {
  undo: 'M9 14 4 9l5-5M4 9h10.5a5.5 5.5 0 0 1 0 11H11',
  redo: 'm15 14 5-5-5-5M20 9H9.5a5.5 5.5 0 0 0 0 11H13',
  blockStyle: 'M4 19 9.5 5h1L16 19M6.2 14h7.6M19 17.5a1.5 1.5 0 1 1 0 .01',
  bold: 'M7 5h6a3.5 3.5 0 0 1 0 7H7zM7 12h7a3.5 3.5 0 0 1 0 7H7z',
  italic: 'M10 5h8M6 19h8M14 5l-4 14',
  underline: 'M7 4v7a5 5 0 0 0 10 0V4M5 20h14',
  strike: 'M5 12h14M16.5 7.5C16 5.8 14.3 5 12 5c-2.8 0-4.5 1.3-4.5 3.3 0 1.6 1 2.5 3 3.2M8 16.2c.5 1.8 2.1 2.8 4.3 2.8 2.8 0 4.7-1.4 4.7-3.5 0-.9-.3-1.6-.9-2.2',
  list: 'M9 6h11M9 12h11M9 18h11M4.5 6h.01M4.5 12h.01M4.5 18h.01',
  table: 'M4 5h16v14H4zM4 10h16M4 15h16M10 5v14',
  link: 'M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1',
  attachment: 'm20 11.5-7.8 7.8a5 5 0 0 1-7.1-7.1l8.1-8.1a3.3 3.3 0 0 1 4.7 4.7l-8.1 8.1a1.7 1.7 0 0 1-2.4-2.4L15 7',
  formula: 'M18 5H6l6 7-6 7h12',
  emoji: 'M12 3a9 9 0 1 1 0 18 9 9 0 0 1 0-18zM8.5 14.5a4.5 4.5 0 0 0 7 0M9 9.5h.01M15 9.5h.01',
  heading: 'M6 5v14M18 5v14M6 12h12',
  text: 'M5 6V5h14v1M12 5v14M9 19h6',
  quote: 'M5 11h4v6H5zM5 11c0-3 1-5 4-6M14 11h4v6h-4zM14 11c0-3 1-5 4-6',
  callout: 'M4 5h16v11H9l-5 4zM12 8.5v3M12 14h.01',
  code: 'm8 8-4 4 4 4M16 8l4 4-4 4M14 5l-4 14',
  small: 'M4 18 8 7h1l4 11M5.3 14.5h6.4M15 18l2.5-6h.5l2.5 6M15.8 16.2h3.9',
  highlight: 'm9 15-3 3v2h6l1-1M14.5 4.5l5 5-7.5 7.5-5-5zM4 20h16',
  mono: 'M7 4h10M7 20h10M12 4v16',
  superscript: 'm4 8 7 10M11 8l-7 10M16 9V8.5a1.8 1.8 0 1 1 3.6 0c0 1.5-3.6 2.5-3.6 4h3.6',
  subscript: 'm4 6 7 10M11 6 4 16M16 15v-.5a1.8 1.8 0 1 1 3.6 0c0 1.5-3.6 2.5-3.6 4h3.6',
  listNone: 'M9 12h11M4.5 12h.01M4 4l16 16',
  listBullet: 'M9 6h11M9 12h11M9 18h11M4.5 6h.01M4.5 12h.01M4.5 18h.01',
  listOrdered: 'M10 6h10M10 12h10M10 18h10M4 5l1.5-1V9M4 14.5a1.3 1.3 0 0 1 2.5.5c0 1-2.5 2-2.5 3h2.5',
  listTask: 'M4 5h4v4H4zM4 15h4v4H4zM12 7h8M12 17h8M4.8 17l1 1 1.6-2',
  listDetails: 'm6 7 4 4-4 4M13 8h7M13 12h7M13 16h5',
  image: 'M4 5h16v14H4zM4 16l5-5 4 4 2-2 5 5M15.5 9h.01',
  file: 'M7 3h7l5 5v13H7zM14 3v5h5',
  audio: 'M9 18V6l10-2v12M9 18a3 3 0 1 1-6 0 3 3 0 0 1 6 0zM19 16a3 3 0 1 1-6 0 3 3 0 0 1 6 0z',
  cross: 'M6 6l12 12M18 6 6 18',
  plus: 'M12 5v14M5 12h14',
  alignLeft: 'M4 6h16M4 10h10M4 14h16M4 18h10',
  alignCenter: 'M4 6h16M7 10h10M4 14h16M7 18h10',
  alignRight: 'M4 6h16M10 10h10M4 14h16M10 18h10',
} as const;

export type IconName = keyof typeof paths;

function IconDrawing({ name, size = 19, stroke = 1.75 }: { name: IconName; size?: number; stroke?: number }): ReactElement {
  return (
    <svg width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={stroke} strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d={paths[name]} />
    </svg>
  );
}

/** An icon; the same drawing is not rebuilt when the panel redraws. */
export const Icon = memo(IconDrawing);

/** A menu glyph: the same drawings at 18 px with a finer stroke. */
export const Glyph = ({ name }: { name: IconName }) => <Icon name={name} size={18} stroke={1.6} />;

/** A grid of dots, for drag handles and the dock's grip: columns × rows. */
function DotGrid({ columns, rows }: { columns: number; rows: number }): ReactElement {
  const dots: ReactElement[] = [];
  const gap = 5;
  const width = (columns - 1) * gap;
  const height = (rows - 1) * gap;
  for (let c = 0; c < columns; c++) {
    for (let r = 0; r < rows; r++) dots.push(<circle key={`${c}-${r}`} cx={1.5 + c * gap} cy={1.5 + r * gap} r={1.3} />);
  }
  return (
    <svg width={width + 3} height={height + 3} viewBox={`0 0 ${width + 3} ${height + 3}`} fill="currentColor" aria-hidden="true">
      {dots}
    </svg>
  );
}

export const Dots = memo(DotGrid);
