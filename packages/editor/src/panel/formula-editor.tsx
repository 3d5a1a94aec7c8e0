/** The formula editor: LaTeX with a live KaTeX preview, written as an inline or a block formula. */
import { EditorSelection, type EditorState } from '@codemirror/state';
import katex from 'katex';
import 'katex/dist/katex.min.css';
import { useLayoutEffect, useRef, useState } from 'react';
import { PopoverActions, type PopoverProps } from './link-popover';

const FORMULA = /\$\$[^$]+\$\$|\$[^$]+\$/g;

export interface FormulaStart {
  text: string;
  /** The formula span being edited, or null. */
  span: { from: number; to: number } | null;
}

/** The selected text, or the inner text of the formula around the cursor, or nothing. */
export function formulaAtCursor(state: EditorState): FormulaStart {
  const main = state.selection.main;
  if (!main.empty) return { text: state.doc.sliceString(main.from, main.to), span: null };
  const line = state.doc.lineAt(main.head);
  const offset = main.head - line.from;
  for (const match of line.text.matchAll(FORMULA)) {
    const start = match.index;
    const end = start + match[0].length;
    if (start <= offset && end >= offset) {
      const fence = match[0].startsWith('$$') ? 2 : 1;
      return { text: match[0].slice(fence, -fence).trim(), span: { from: line.from + start, to: line.from + end } };
    }
  }
  return { text: '', span: null };
}

/** The insertion of a confirmed formula, or null when its text is empty. */
export function formulaInsertion(state: EditorState, start: FormulaStart, tex: string, block: boolean) {
  const text = tex.trim();
  if (text === '') return null;
  const { from, to } = start.span ?? state.selection.main;
  let insert = `$${text}$`;
  if (block) {
    const breakBefore = from > 0 && state.doc.sliceString(from - 1, from) !== '\n';
    insert = `${breakBefore ? '\n' : ''}$$${text}$$\n`;
  }
  return { changes: { from, to, insert }, selection: EditorSelection.cursor(from + insert.length), userEvent: 'input.format', scrollIntoView: true };
}

export function FormulaEditor({ texts, view, close }: PopoverProps) {
  const [start] = useState(() => formulaAtCursor(view.state));
  const [tex, setTex] = useState(start.text);
  const [block, setBlock] = useState(false);
  const [broken, setBroken] = useState(false);
  const field = useRef<HTMLTextAreaElement>(null);
  const preview = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    field.current?.focus({ preventScroll: true });
    field.current?.select();
  }, []);

  useLayoutEffect(() => {
    const element = preview.current;
    if (!element) return;
    if (tex.trim() === '') {
      element.replaceChildren();
      setBroken(false);
      return;
    }
    try {
      katex.render(tex, element, { displayMode: block, throwOnError: true, output: 'html' });
      setBroken(false);
    } catch {
      element.replaceChildren();
      setBroken(true);
    }
  }, [tex, block]);

  const apply = () => {
    const spec = formulaInsertion(view.state, start, tex, block);
    if (spec) view.dispatch(spec);
    close(true);
  };

  return (
    <div role="dialog" aria-label={texts.formula} className="pp-panel__menu pp-formula" onMouseDown={(event) => event.stopPropagation()}>
      <textarea
        ref={field}
        id="pp-formula-tex"
        className="pp-formula__tex"
        rows={2}
        spellCheck={false}
        placeholder={texts.formulaPlaceholder}
        aria-label={texts.formula}
        value={tex}
        onChange={(event) => setTex(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter' || event.shiftKey) return;
          event.preventDefault();
          apply();
        }}
      />
      <div ref={preview} className="pp-formula__preview" aria-live="polite" />
      {broken && <p className="pp-formula__error">{texts.formulaBroken}</p>}
      <label className="pp-formula__block">
        <input type="checkbox" checked={block} onChange={(event) => setBlock(event.target.checked)} />
        {texts.formulaBlock}
      </label>
      <PopoverActions texts={texts} cancel={() => close(true)} insert={apply} />
    </div>
  );
}
