import { WidgetType } from '@codemirror/view';
import { svgIcon } from './svg';

/** The arrow in place of a section's opening summary tag: a press folds or unfolds the section. */
export class SummaryArrowWidget extends WidgetType {
  constructor(
    readonly collapsed: boolean,
    readonly at: number,
    readonly onToggle: (at: number) => void,
  ) {
    super();
  }

  override eq(other: SummaryArrowWidget): boolean {
    return other.collapsed === this.collapsed && other.at === this.at;
  }

  toDOM(): HTMLElement {
    const span = document.createElement('span');
    span.className = this.collapsed ? 'cm-p-summary-arrow' : 'cm-p-summary-arrow cm-p-summary-arrow-open';
    span.setAttribute('aria-hidden', 'true');
    span.append(svgIcon('0 0 16 16', [{ d: 'M6 3.5 L10.5 8 L6 12.5' }]));
    span.addEventListener('mousedown', (event) => {
      event.preventDefault();
      event.stopPropagation();
      this.onToggle(this.at);
    });
    return span;
  }

  override ignoreEvent(): boolean {
    return true;
  }
}
