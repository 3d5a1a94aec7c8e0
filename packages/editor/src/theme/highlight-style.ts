import { HighlightStyle } from '@codemirror/language';
import { tags as t } from '@lezer/highlight';
import { codeTokenColors as c } from './tokens';

/** The editor's one highlight style: code in fenced blocks and the Markdown tokens themselves. */
export const noteHighlightStyle = HighlightStyle.define([
  {
    tag: [t.keyword, t.modifier, t.controlKeyword, t.operatorKeyword, t.moduleKeyword, t.definitionKeyword, t.tagName, t.angleBracket],
    color: c.keyword,
  },
  { tag: [t.string, t.special(t.string), t.regexp, t.inserted], color: c.string },
  { tag: [t.number, t.bool, t.null, t.atom, t.escape], color: c.number },
  { tag: [t.comment, t.lineComment, t.blockComment, t.docComment], color: c.comment, fontStyle: 'italic' },
  {
    tag: [t.function(t.variableName), t.function(t.propertyName), t.labelName, t.typeName, t.className, t.namespace],
    color: c.function,
  },
  { tag: [t.propertyName, t.attributeName, t.variableName, t.definition(t.variableName)], color: 'var(--text)' },
  { tag: [t.operator, t.punctuation, t.separator, t.bracket, t.derefOperator], color: 'var(--text-secondary)' },
  { tag: [t.meta, t.processingInstruction], color: 'var(--text-tertiary)' },
  { tag: t.link, color: 'var(--accent)' },
  { tag: t.invalid, color: 'var(--text)', textDecoration: 'underline wavy' },
  { tag: t.deleted, color: 'var(--text-secondary)', textDecoration: 'line-through' },
]);
