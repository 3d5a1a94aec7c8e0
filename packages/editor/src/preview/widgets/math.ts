import { WidgetType } from '@codemirror/view';
import katex from 'katex';
import 'katex/dist/katex.min.css';

/** A rendered formula in place of its source; a press puts the cursor there, which shows the source. */
export class MathWidget extends WidgetType {
  constructor(
    readonly tex: string,
    readonly block: boolean,
  ) {
    super();
  }

  override eq(other: MathWidget): boolean {
    return other.tex === this.tex && other.block === this.block;
  }

  toDOM(): HTMLElement {
    const el = document.createElement('span');
    el.className = this.block ? 'cm-p-math cm-p-math-block' : 'cm-p-math';
    try {
      katex.render(this.tex, el, { displayMode: this.block, throwOnError: false, output: 'html' });
    } catch (error) {
      el.textContent = this.tex;
      el.title = error instanceof Error ? error.message : String(error);
    }
    return el;
  }

  override ignoreEvent(): boolean {
    return false;
  }
}
