import { WidgetType } from '@codemirror/view';
import { svgIcon } from './svg';

/** A card after a link to a vault file that is neither an image nor a sound; a press opens the file. */
export class FileCardWidget extends WidgetType {
  constructor(
    readonly path: string,
    readonly name: string,
    readonly size: string,
    readonly onOpen: (path: string) => void,
  ) {
    super();
  }

  override eq(other: FileCardWidget): boolean {
    return other.path === this.path && other.name === this.name && other.size === this.size;
  }

  toDOM(): HTMLElement {
    const card = document.createElement('span');
    card.className = 'cm-p-file';
    card.dataset.pSrc = this.path;
    card.append(svgIcon('0 0 24 24', [{ d: 'M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z' }, { d: 'M14 3v5h5' }], 'cm-p-file__icon'));
    const name = document.createElement('span');
    name.className = 'cm-p-file__name';
    name.textContent = this.name;
    card.append(name);
    if (this.size !== '') {
      const size = document.createElement('span');
      size.className = 'cm-p-file__size';
      size.textContent = this.size;
      card.append(size);
    }
    card.addEventListener('mousedown', (event) => {
      event.preventDefault();
      this.onOpen(this.path);
    });
    return card;
  }

  override ignoreEvent(): boolean {
    return true;
  }
}
