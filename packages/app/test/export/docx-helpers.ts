/** Shared pieces of the DOCX tests: the package's parts, and notes that stress the writer. */
import { unzipSync } from 'fflate';
import { xmllintComplaints } from './tools.mjs';

export const partNames = [
  '[Content_Types].xml',
  '_rels/.rels',
  'word/document.xml',
  'word/_rels/document.xml.rels',
  'word/styles.xml',
  'word/numbering.xml',
];

/** The package's parts as text, in archive order. */
export function partsOf(docx: Uint8Array): Map<string, string> {
  const decoder = new TextDecoder('utf-8', { fatal: true });
  return new Map(Object.entries(unzipSync(docx)).map(([name, bytes]) => [name, decoder.decode(bytes)]));
}

/** The body of the document part, without the section properties. */
export function bodyOf(docx: Uint8Array): string {
  const document = partsOf(docx).get('word/document.xml')!;
  return /<w:body>(.*)<w:sectPr>/s.exec(document)![1];
}

/** What xmllint says of every part of each package (empty when all are well-formed). */
export function packageComplaints(packages: ReadonlyMap<string, Uint8Array>): string {
  const files: Record<string, Uint8Array> = {};
  for (const [name, docx] of packages) {
    for (const [part, bytes] of Object.entries(unzipSync(docx))) files[`${name}/${part}`] = bytes;
  }
  return xmllintComplaints(files);
}

const nested = Array.from({ length: 8 }, (_, depth) => `${'  '.repeat(depth)}- уровень ${depth}`).join('\n');

/** Notes the writer must turn into documents that open; each with a text the document must show. */
export const stressNotes: { name: string; body: string; shows: string[] }[] = [
  {
    name: 'control-characters',
    body: '# Управляющие\u0001 символы\n\nтекст\u0000с\u000bзапрещёнными\ufffe\uffff знаками и \ud800одиночной половиной',
    shows: ['Управляющие символы', 'текстсзапрещёнными знаками и одиночной половиной'],
  },
  { name: 'emoji', body: '# Эмодзи 🎉\n\nРакета 🚀 и флаг 🇷🇺, семья 👨‍👩‍👧', shows: ['Эмодзи', 'Ракета'] },
  { name: 'nested-list', body: `# Вложенный список\n\n${nested}`, shows: ['уровень 0', 'уровень 7'] },
  { name: 'empty', body: '', shows: [] },
  {
    name: 'ragged-table',
    body: '| Имя | Возраст | Город |\n| --- | --- | --- |\n| Анна |\n| Борис | 30 | Омск | лишняя |',
    shows: ['Анна', 'Борис', 'лишняя'],
  },
  {
    name: 'long-code',
    body: `\`\`\`\n${Array.from({ length: 5000 }, (_, i) => `строка кода ${i + 1}`).join('\n')}\n\`\`\``,
    shows: ['строка кода 1', 'строка кода 5000'],
  },
];
