/** The fixed parts of the DOCX package: content types, relationships, styles and numbering. */

export const XML_DECLARATION = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>';

const CONTENT_TYPES_NS = 'http://schemas.openxmlformats.org/package/2006/content-types';
const RELATIONSHIPS_NS = 'http://schemas.openxmlformats.org/package/2006/relationships';
export const WORD_NS = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const RELATIONSHIP_TYPES = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const WORD_TYPES = 'application/vnd.openxmlformats-officedocument.wordprocessingml';

/** A part: the declaration, then the root element with one line per child. */
export function xmlPart(open: string, children: readonly string[], close: string): string {
  return [XML_DECLARATION, open, ...children, close].join('\n');
}

export const contentTypesXml = xmlPart(
  `<Types xmlns="${CONTENT_TYPES_NS}">`,
  [
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>',
    '<Default Extension="xml" ContentType="application/xml"/>',
    `<Override PartName="/word/document.xml" ContentType="${WORD_TYPES}.document.main+xml"/>`,
    `<Override PartName="/word/styles.xml" ContentType="${WORD_TYPES}.styles+xml"/>`,
    `<Override PartName="/word/numbering.xml" ContentType="${WORD_TYPES}.numbering+xml"/>`,
  ],
  '</Types>',
);

export const packageRelsXml = xmlPart(
  `<Relationships xmlns="${RELATIONSHIPS_NS}">`,
  [`<Relationship Id="rId1" Type="${RELATIONSHIP_TYPES}/officeDocument" Target="word/document.xml"/>`],
  '</Relationships>',
);

export const documentRelsXml = xmlPart(
  `<Relationships xmlns="${RELATIONSHIPS_NS}">`,
  [
    `<Relationship Id="rId1" Type="${RELATIONSHIP_TYPES}/styles" Target="styles.xml"/>`,
    `<Relationship Id="rId2" Type="${RELATIONSHIP_TYPES}/numbering" Target="numbering.xml"/>`,
  ],
  '</Relationships>',
);

/** Fonts of runs: both the ASCII and the other Latin and Cyrillic slots. */
export function fontsXml(font: string): string {
  return `<w:rFonts w:ascii="${font}" w:hAnsi="${font}"/>`;
}

function headingStyle(n: number): string {
  const size = Math.max(48 - 4 * n, 24);
  return (
    `<w:style w:type="paragraph" w:styleId="Heading${n}"><w:name w:val="heading ${n}"/>` +
    `<w:pPr><w:spacing w:before="240" w:after="120"/><w:outlineLvl w:val="${n - 1}"/></w:pPr>` +
    `<w:rPr>${fontsXml('Segoe UI')}<w:b/><w:sz w:val="${size}"/></w:rPr></w:style>`
  );
}

export const stylesXml = xmlPart(
  `<w:styles xmlns:w="${WORD_NS}">`,
  [
    `<w:docDefaults><w:rPrDefault><w:rPr>${fontsXml('Georgia')}<w:sz w:val="24"/></w:rPr></w:rPrDefault></w:docDefaults>`,
    ...[1, 2, 3, 4, 5, 6].map(headingStyle),
  ],
  '</w:styles>',
);

/** The deepest list level written; deeper items sit at this one. */
export const MAX_LIST_LEVEL = 5;
export const BULLET_NUM_ID = 1;
export const DECIMAL_NUM_ID = 2;

function abstractNum(id: number, format: 'bullet' | 'decimal'): string {
  const levels: string[] = [];
  for (let level = 0; level <= MAX_LIST_LEVEL; level++) {
    const text = format === 'bullet' ? '•' : `%${level + 1}.`;
    levels.push(
      `<w:lvl w:ilvl="${level}"><w:start w:val="1"/><w:numFmt w:val="${format}"/><w:lvlText w:val="${text}"/>` +
        `<w:lvlJc w:val="left"/><w:pPr><w:ind w:left="${360 * (level + 1)}" w:hanging="360"/></w:pPr></w:lvl>`,
    );
  }
  return `<w:abstractNum w:abstractNumId="${id}"><w:multiLevelType w:val="hybridMultilevel"/>${levels.join('')}</w:abstractNum>`;
}

/** A numbered list of the document: the level it sits at and the number it starts from. */
export interface NumberedList {
  level: number;
  start: number;
}

/** The first numbering instance given to a numbered list; each list takes the next one. */
export const FIRST_LIST_NUM_ID = DECIMAL_NUM_ID;

/**
 * The numbering part: the bullet and decimal definitions, the bullet instance, and one decimal
 * instance per numbered list (numbered from FIRST_LIST_NUM_ID), which starts again at the list's
 * own first number, so that separate lists do not run on from each other.
 */
export function numberingXml(lists: readonly NumberedList[] = []): string {
  const instances = [`<w:num w:numId="${BULLET_NUM_ID}"><w:abstractNumId w:val="1"/></w:num>`];
  if (lists.length === 0) instances.push(`<w:num w:numId="${DECIMAL_NUM_ID}"><w:abstractNumId w:val="2"/></w:num>`);
  lists.forEach((list, i) => {
    instances.push(
      `<w:num w:numId="${FIRST_LIST_NUM_ID + i}"><w:abstractNumId w:val="2"/>` +
        `<w:lvlOverride w:ilvl="${list.level}"><w:startOverride w:val="${list.start}"/></w:lvlOverride></w:num>`,
    );
  });
  return xmlPart(`<w:numbering xmlns:w="${WORD_NS}">`, [abstractNum(1, 'bullet'), abstractNum(2, 'decimal'), ...instances], '</w:numbering>');
}
