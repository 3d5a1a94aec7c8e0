import { WidgetType } from '@codemirror/view';
import { svgIcon, svgRect } from './svg';

/** The drawn box in place of a task marker; a press on it reaches the editor, which ticks the task. */
export class TaskBoxWidget extends WidgetType {
  constructor(readonly checked: boolean) {
    super();
  }

  override eq(other: TaskBoxWidget): boolean {
    return other.checked === this.checked;
  }

  toDOM(): HTMLElement {
    const span = document.createElement('span');
    span.className = this.checked ? 'cm-p-taskbox cm-p-taskbox-checked' : 'cm-p-taskbox';
    span.setAttribute('aria-hidden', 'true');
    const svg = svgIcon('0 0 18 18', [{ d: 'M4.4 9.3 7.5 12.4 13.6 5.9', cls: 'cm-p-taskbox-tick' }]);
    svgRect(svg, { x: '0.75', y: '0.75', width: '16.5', height: '16.5', rx: '6', class: 'cm-p-taskbox-box' });
    span.append(svg);
    return span;
  }

  override ignoreEvent(): boolean {
    return false;
  }
}
