import { noteMarkdown } from '../src/syntax';

const parser = noteMarkdown().language.parser;

/** Every node of the given names in document order, as "Name text". */
export function nodesOf(text: string, names: (name: string) => boolean): string[] {
  const out: string[] = [];
  parser.parse(text).iterate({
    enter(node) {
      if (names(node.name)) out.push(`${node.name} ${text.slice(node.from, node.to)}`);
    },
  });
  return out;
}

/** The nodes of the app's own constructs (`PHighlight`, `PWikiTarget`, …). */
export const ownNodes = (text: string) => nodesOf(text, (name) => /^P[A-Z]/.test(name) && name !== 'Paragraph');
