import { EditorSelection, EditorState } from '@codemirror/state';
import { noteEditorExtensions } from '../../src/extensions';
import { buildPreview, setEditorMode, type EditorMode } from '../../src/preview';
import { defaultEditorRuntime } from '../../src/runtime';

export interface Drawn {
  /** The text as it reads: hidden ranges gone, dimmed marks in ⟦ ⟧, task boxes as ☐ and ☑, formulas as 〔tex〕. */
  text: string;
  /** "class:text" of every mark decoration. */
  marks: string[];
  /** "line number:class" of every line decoration. */
  lines: string[];
  /** "from-to" of every atomic range. */
  atomic: string[];
}

/**
 * The preview of a note in the given mode; "⸱" in the text is the cursor (removed). Without one the
 * cursor stands away from everything, on a line of its own after the note.
 */
export function draw(source: string, mode: EditorMode, wikiExists: (title: string) => boolean = () => true): Drawn {
  const cut = source.indexOf('⸱');
  const doc = cut >= 0 ? source.replace('⸱', '') : `${source}\n\nend`;
  const selection = EditorSelection.single(cut >= 0 ? cut : doc.length);
  const state = EditorState.create({
    doc,
    selection,
    extensions: noteEditorExtensions({ runtime: { ...defaultEditorRuntime, wikiExists } }),
  }).update({ effects: setEditorMode.of(mode) }).state;
  const { decorations, atomic } = buildPreview(state, [{ from: 0, to: doc.length }]);
  const hidden: [number, number][] = [];
  const dimmed: [number, number][] = [];
  const marks: string[] = [];
  const lines: string[] = [];
  const drawnAt = new Map<number, string>();
  decorations.between(0, doc.length, (from, to, deco) => {
    const spec = deco.spec as { class?: string; widget?: { checked?: boolean; tex?: string } };
    if (from < to && spec.widget) {
      const { checked, tex } = spec.widget;
      drawnAt.set(from, tex !== undefined ? `〔${tex}〕` : checked ? '☑' : '☐');
    }
    if (from === to && spec.class) {
      lines.push(`${state.doc.lineAt(from).number}:${spec.class}`);
    } else if (spec.class?.startsWith('cm-p-mark cm-p-mark-on')) dimmed.push([from, to]);
    else if (spec.class) marks.push(`${spec.class}:${doc.slice(from, to)}`);
    else hidden.push([from, to]);
  });
  let text = '';
  for (let i = 0; i < doc.length; i++) {
    text += drawnAt.get(i) ?? '';
    if (hidden.some(([f, t]) => i >= f && i < t)) continue;
    if (dimmed.some(([f]) => f === i)) text += '⟦';
    text += doc[i];
    if (dimmed.some(([, t]) => t === i + 1)) text += '⟧';
  }
  const spans: string[] = [];
  atomic.between(0, doc.length, (from, to) => {
    spans.push(`${from}-${to}`);
  });
  if (cut < 0) text = text.replace(/\n\nend$/, '');
  return { text, marks, lines, atomic: spans };
}
