/**
 * The live preview's decorations: the Markdown marks hidden or dimmed, and the line and mark classes
 * of the theme, computed from the syntax tree over the visible ranges only.
 */
import { syntaxTree } from '@codemirror/language';
import { RangeSet, type EditorState, type Line, type Range } from '@codemirror/state';
import { Decoration, type DecorationSet, type WidgetType } from '@codemirror/view';
import type { SyntaxNode } from '@lezer/common';
import { editorRuntime } from '../runtime';
import { wikiLinkTarget } from '../wiki-target';
import { isSimpleMode } from './fields';
import { detailsBlock } from './details';
import { frontMatterEnd, frontMatterRule } from './front-matter';
import { attachmentRule, imageRule, mathRule } from './media';
import { decorateQuote } from './quotes';
import { TaskBoxWidget } from './widgets';

export interface PreviewOutput {
  decorations: DecorationSet;
  /** The ranges the cursor steps over as a whole: every hidden range. */
  atomic: RangeSet<Decoration>;
}

/** The mark nodes the preview hides (dimmed instead in pro mode while their construct is touched). */
export const hiddenMarkNodes: ReadonlySet<string> = new Set([
  'HeaderMark',
  'QuoteMark',
  'EmphasisMark',
  'StrikethroughMark',
  'CodeMark',
  'LinkMark',
  'PHighlightMark',
  'PWikiMark',
  'PFootnoteMark',
  'SubscriptMark',
  'SuperscriptMark',
]);

/** The mark class of a node over its whole range. */
export const nodeClassMap: Readonly<Record<string, string>> = {
  StrongEmphasis: 'cm-p-strong',
  Emphasis: 'cm-p-em',
  Strikethrough: 'cm-p-strike',
  PHighlight: 'cm-p-highlight',
  InlineCode: 'cm-p-inline-code',
  URL: 'cm-p-url',
  LinkTitle: 'cm-p-url',
  LinkLabel: 'cm-p-url',
  Link: 'cm-p-link',
  Autolink: 'cm-p-link',
  PTag: 'cm-p-tag',
  PFootnoteRef: 'cm-p-footnote',
  CodeInfo: 'cm-p-code-info',
};

const HEADING_CLASS: Readonly<Record<string, string>> = {
  ATXHeading1: 'cm-p-h1',
  ATXHeading2: 'cm-p-h2',
  ATXHeading3: 'cm-p-h3',
  ATXHeading4: 'cm-p-h4',
  ATXHeading5: 'cm-p-h5',
  ATXHeading6: 'cm-p-h6',
  SetextHeading1: 'cm-p-h1',
  SetextHeading2: 'cm-p-h2',
};

const SMALL_TAG = /^<(\/?)(small|sup|sub|u)\s*>$/i;

/** An opening or closing tag the preview styles ("small", "sup", "sub", "u", any case), or null. */
export function styleTag(text: string): { name: string; closing: boolean } | null {
  const match = SMALL_TAG.exec(text);
  return match ? { name: match[2]!.toLowerCase(), closing: match[1] === '/' } : null;
}
const TASK_BOX = /^[ \t]*\[[ xX]\]/;
const FOOTNOTE_DEF = /^ {0,3}\[\^[^\]\s]+\]:/;

const hidden = Decoration.replace({});
const markCache = new Map<string, Decoration>();
const lineCache = new Map<string, Decoration>();

function markOf(cls: string): Decoration {
  let deco = markCache.get(cls);
  if (!deco) markCache.set(cls, (deco = Decoration.mark({ class: cls })));
  return deco;
}

function lineOf(cls: string): Decoration {
  let deco = lineCache.get(cls);
  if (!deco) lineCache.set(cls, (deco = Decoration.line({ class: cls })));
  return deco;
}

/** One build: what it has gathered, and the helpers the node rules share. */
export class PreviewBuild {
  readonly items: Range<Decoration>[] = [];
  readonly atomic: Range<Decoration>[] = [];
  readonly simple: boolean;
  /** The visible range being walked. */
  range = { from: 0, to: 0 };
  private readonly lineClasses = new Map<number, Set<string>>();

  constructor(readonly state: EditorState) {
    this.simple = isSimpleMode(state);
  }

  /** Whether some selection range touches [from, to] (a cursor right before or after counts). */
  active(from: number, to: number): boolean {
    for (const r of this.state.selection.ranges) if (r.from <= to && r.to >= from) return true;
    return false;
  }

  /** Ranges a rule has drawn as a whole: the nodes inside them get no rules of their own. */
  private readonly claimed: [number, number][] = [];

  claim(from: number, to: number): void {
    if (from < to) this.claimed.push([from, to]);
  }

  /** Whether [from, to] lies within a claimed range. */
  isClaimed(from: number, to: number): boolean {
    return this.claimed.some(([start, end]) => from >= start && to <= end);
  }

  /** Hidden ranges, gathered apart: they are cut at line breaks and merged before they are drawn. */
  private readonly hiddenRanges: [number, number][] = [];

  hide(from: number, to: number): void {
    if (from < to) this.hiddenRanges.push([from, to]);
  }

  /**
   * Adds the hidden ranges to the decorations and the atomic set. A replacement made by a plugin may
   * not span a line break, so a range that does is hidden line by line, the breaks left standing;
   * ranges that overlap are merged, so that the atomic set is sorted and without overlaps.
   */
  finishHidden(): void {
    const doc = this.state.doc;
    const pieces: [number, number][] = [];
    for (const [from, to] of this.hiddenRanges) {
      const line = doc.lineAt(from);
      if (to <= line.to) {
        pieces.push([from, to]);
        continue;
      }
      for (let at = line; ; at = doc.line(at.number + 1)) {
        const start = Math.max(from, at.from);
        const end = Math.min(to, at.to);
        if (start < end) pieces.push([start, end]);
        if (at.to >= to || at.number === doc.lines) break;
      }
    }
    pieces.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    let open: [number, number] | null = null;
    const flush = () => {
      if (!open) return;
      const range = hidden.range(open[0], open[1]);
      this.items.push(range);
      this.atomic.push(range);
    };
    for (const piece of pieces) {
      if (open && piece[0] < open[1]) open[1] = Math.max(open[1], piece[1]);
      else {
        flush();
        open = [piece[0], piece[1]];
      }
    }
    flush();
    this.hiddenRanges.length = 0;
  }

  /** Replaces [from, to] (on one line) with a widget the cursor steps over as a whole. */
  replace(from: number, to: number, widget: WidgetType): void {
    const range = Decoration.replace({ widget }).range(from, to);
    this.items.push(range);
    this.atomic.push(range);
  }

  /** A widget after the text of the line holding `pos`. */
  afterLine(pos: number, widget: WidgetType): void {
    this.items.push(Decoration.widget({ widget, side: 1 }).range(this.state.doc.lineAt(pos).to));
  }

  mark(from: number, to: number, cls: string): void {
    if (from < to) this.items.push(markOf(cls).range(from, to));
  }

  /** Shown dimmed in pro mode while active (with `extra` classes when given); hidden otherwise. */
  fade(from: number, to: number, active: boolean, extra?: string): void {
    if (from >= to) return;
    if (active && !this.simple) this.mark(from, to, extra ? `cm-p-mark cm-p-mark-on ${extra}` : 'cm-p-mark cm-p-mark-on');
    else this.hide(from, to);
  }

  line(line: Line, cls: string): void {
    let set = this.lineClasses.get(line.from);
    if (!set) this.lineClasses.set(line.from, (set = new Set()));
    if (set.has(cls)) return;
    set.add(cls);
    this.items.push(lineOf(cls).range(line.from));
  }

  /** The class on every line of [from, to] inside the walked range; the first and last class on its own ends. */
  lines(from: number, to: number, cls: string, firstClass?: string, lastClass?: string): void {
    const doc = this.state.doc;
    const first = doc.lineAt(from).number;
    const last = doc.lineAt(to).number;
    const start = Math.max(first, doc.lineAt(this.range.from).number);
    const end = Math.min(last, doc.lineAt(this.range.to).number);
    for (let n = start; n <= end; n++) {
      const line = doc.line(n);
      this.line(line, cls);
      if (firstClass && n === first) this.line(line, firstClass);
      if (lastClass && n === last) this.line(line, lastClass);
    }
  }

  /** The start of the spaces and tabs before `pos` on its line. */
  blanksBefore(pos: number): number {
    const line = this.state.doc.lineAt(pos);
    let at = pos;
    while (at > line.from) {
      const ch = this.state.doc.sliceString(at - 1, at);
      if (ch !== ' ' && ch !== '\t') break;
      at--;
    }
    return at;
  }

  /** The end of the spaces and tabs from `pos` on its line. */
  skipBlanks(pos: number): number {
    const line = this.state.doc.lineAt(pos);
    let at = pos;
    while (at < line.to) {
      const ch = this.state.doc.sliceString(at, at + 1);
      if (ch !== ' ' && ch !== '\t') break;
      at++;
    }
    return at;
  }
}

function ancestor(node: SyntaxNode, name: string): SyntaxNode | null {
  for (let at = node.parent; at; at = at.parent) if (at.name === name) return at;
  return null;
}

function hiddenMark(b: PreviewBuild, node: SyntaxNode): void {
  const scope = node.parent ?? node;
  let to = node.to;
  if (node.name === 'HeaderMark' || node.name === 'QuoteMark') {
    if (to < b.state.doc.lineAt(to).to) to = b.skipBlanks(to);
  }
  b.fade(node.from, to, b.active(scope.from, scope.to));
}

function taskMarker(b: PreviewBuild, node: SyntaxNode): void {
  const task = node.parent;
  const marker = b.state.doc.sliceString(node.from, node.to);
  b.replace(node.from, node.to, new TaskBoxWidget(marker === '[x]' || marker === '[X]'));
  if (task?.name === 'Task' && (marker === '[x]' || marker === '[X]') && task.to > node.to) {
    b.mark(node.to, task.to, 'cm-p-task-done');
  }
}

function smallTag(b: PreviewBuild, node: SyntaxNode): boolean {
  const tag = styleTag(b.state.doc.sliceString(node.from, node.to));
  if (!tag) return false;
  b.fade(node.from, node.to, b.active(node.from, node.to));
  if (tag.closing) return true;
  const name = tag.name;
  const line = b.state.doc.lineAt(node.to);
  const rest = b.state.doc.sliceString(node.to, line.to);
  const close = new RegExp(`</${name}\\s*>`, 'i').exec(rest);
  b.mark(node.to, close ? node.to + close.index : line.to, `cm-p-${name}`);
  return true;
}

function listMark(b: PreviewBuild, node: SyntaxNode): void {
  const line = b.state.doc.lineAt(node.to);
  const after = b.state.doc.sliceString(node.to, line.to);
  if (TASK_BOX.test(after)) b.hide(node.from, b.skipBlanks(node.to));
  else b.mark(node.from, node.to, 'cm-p-list-mark');
}

function tableDelimiter(b: PreviewBuild, node: SyntaxNode): void {
  const table = ancestor(node, 'Table');
  if (table && b.active(table.from, table.to)) {
    b.mark(node.from, node.to, 'cm-p-table-delim');
    return;
  }
  const line = b.state.doc.lineAt(node.from);
  if (line.text.trim() === b.state.doc.sliceString(node.from, node.to).trim()) b.line(line, 'cm-p-table-rule');
  else b.hide(node.from, node.to);
}

function wikiLink(b: PreviewBuild, node: SyntaxNode): void {
  // "[[Note#Heading|shown]]" exists when the note "Note" does.
  const { title } = wikiLinkTarget(b.state.doc.sliceString(node.from, node.to));
  const dangling = title !== '' && !b.state.facet(editorRuntime).wikiExists(title);
  b.mark(node.from, node.to, dangling ? 'cm-p-wiki cm-p-wiki-dangling' : 'cm-p-wiki');
  // An aliased link reads as its alias alone until the cursor comes to it.
  const alias = node.getChild('PWikiAlias');
  const shown = node.getChild('PWikiTarget');
  if (alias && shown && !b.active(node.from, node.to)) b.hide(shown.from, shown.to);
}

function classOf(b: PreviewBuild, node: SyntaxNode): void {
  const cls = nodeClassMap[node.name];
  if (!cls) return;
  b.mark(node.from, node.to, cls);
  if (node.name === 'PTag') b.mark(node.from, node.from + 1, 'cm-p-tag-hash');
}

/** The node rules, in order; the first that applies ends the node's own handling. */
function decorateNode(b: PreviewBuild, node: SyntaxNode): void {
  const name = node.name;
  if (hiddenMarkNodes.has(name)) return hiddenMark(b, node);
  switch (name) {
    case 'TaskMarker':
      return taskMarker(b, node);
    case 'URL':
    case 'LinkTitle':
      if (node.parent?.name === 'Link' && !b.active(node.parent.from, node.parent.to)) {
        // A hidden title takes the blanks before it along, so the link's text is not followed by a gap.
        return b.hide(name === 'LinkTitle' ? b.blanksBefore(node.from) : node.from, node.to);
      }
      return classOf(b, node);
    case 'HTMLTag':
      smallTag(b, node);
      return;
    case 'ListMark':
      return listMark(b, node);
    case 'TableDelimiter':
      return tableDelimiter(b, node);
    case 'TableCell': {
      const table = ancestor(node, 'Table');
      return b.mark(node.from, node.to, table && b.active(table.from, table.to) ? 'cm-p-table-cell-raw' : 'cm-p-table-cell');
    }
    case 'BulletList':
    case 'OrderedList':
      return b.lines(node.from, node.to, 'cm-p-list');
    case 'Blockquote':
      return decorateQuote(b, node);
    case 'FencedCode':
    case 'CodeBlock':
      return b.lines(node.from, node.to, 'cm-p-code', 'cm-p-code-first', 'cm-p-code-last');
    case 'HTMLBlock':
      return detailsBlock(b, node);
    case 'HorizontalRule':
      b.lines(node.from, node.to, 'cm-p-hr');
      return b.fade(node.from, node.to, b.active(node.from, node.to));
    case 'Table':
      return b.lines(node.from, node.to, 'cm-p-table', undefined, 'cm-p-table-last');
    case 'TableHeader':
      return b.lines(node.from, node.from, 'cm-p-table-head');
    case 'PWikiLink':
      return wikiLink(b, node);
    case 'PMath':
      return mathRule(b, node);
    case 'Image':
      return imageRule(b, node);
    case 'Link':
      attachmentRule(b, node);
      return classOf(b, node);
  }
  const heading = HEADING_CLASS[name];
  if (heading) return b.lines(node.from, node.to, heading);
  classOf(b, node);
}

function footnoteDefinitions(b: PreviewBuild): void {
  const doc = b.state.doc;
  const end = doc.lineAt(b.range.to).number;
  for (let n = doc.lineAt(b.range.from).number; n <= end; n++) {
    const line = doc.line(n);
    if (FOOTNOTE_DEF.test(line.text)) b.line(line, 'cm-p-footnote-def');
  }
}

/** The preview of the given ranges (the visible ones) of the state. */
export function buildPreview(state: EditorState, ranges: readonly { from: number; to: number }[]): PreviewOutput {
  const b = new PreviewBuild(state);
  const tree = syntaxTree(state);
  const frontEnd = frontMatterEnd(state.doc);
  for (const range of ranges) {
    b.range = range;
    if (frontEnd > 0 && range.from <= frontEnd) frontMatterRule(b, frontEnd);
    tree.iterate({
      from: range.from,
      to: range.to,
      enter: (ref) => {
        if (ref.type.isTop) return;
        // Front matter is not Markdown: what the parser makes of its lines is not drawn.
        if (ref.from < frontEnd) return false;
        // A callout's "[!note]" reads to the parser as a link; the callout rule draws it instead.
        if (b.isClaimed(ref.from, ref.to)) return false;
        decorateNode(b, ref.node);
      },
    });
    footnoteDefinitions(b);
  }
  b.finishHidden();
  return { decorations: Decoration.set(b.items, true), atomic: RangeSet.of(b.atomic, true) };
}
