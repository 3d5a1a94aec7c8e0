import { WidgetType } from '@codemirror/view';

const WIDTH_SUFFIX = /^(.*)\|(\d{1,4})$/s;
const MIN_WIDTH = 48;
const MAX_WIDTH = 4000;
const GRIPS = ['nw', 'ne', 'sw', 'se'] as const;

/** An address the page may not load pictures from (the page loads none from the web). */
export function isRemoteImage(url: string): boolean {
  return /^(https?:)?\/\//i.test(url);
}

/** The alternative text and the CSS width written in an alt: "Photo|320" is "Photo" 320 px wide. */
export function imageAlt(alt: string): { text: string; width: number | null } {
  const match = WIDTH_SUFFIX.exec(alt);
  if (!match) return { text: alt, width: null };
  return { text: match[1]!.trim(), width: Math.min(Number(match[2]), MAX_WIDTH) };
}

/**
 * A picture after its line's text. A selected picture has four grips that resize it; the new
 * width goes to `onResize` when the drag ends. Pictures from the web are not loaded: a placeholder
 * names their address instead.
 */
export class ImageWidget extends WidgetType {
  constructor(
    readonly src: string,
    readonly alt: string,
    readonly path: string,
    readonly selected: boolean,
    readonly onResize: (path: string, width: number) => void,
    readonly remoteLabel: string,
  ) {
    super();
  }

  override eq(other: ImageWidget): boolean {
    return other.src === this.src && other.alt === this.alt && other.path === this.path && other.selected === this.selected;
  }

  /** Selecting or deselecting keeps the loaded picture: only the grips come or go. */
  override updateDOM(dom: HTMLElement, _view: unknown, from?: WidgetType): boolean {
    if (!(from instanceof ImageWidget) || from.src !== this.src || from.alt !== this.alt || from.path !== this.path) return false;
    if (from.selected !== this.selected) this.decorate(dom);
    return true;
  }

  toDOM(): HTMLElement {
    const wrap = document.createElement('span');
    if (isRemoteImage(this.src)) {
      wrap.className = 'cm-p-image-remote';
      const label = document.createElement('span');
      label.className = 'cm-p-image-remote__label';
      label.textContent = this.remoteLabel;
      const address = document.createElement('span');
      address.className = 'cm-p-image-remote__url';
      address.textContent = this.src;
      wrap.append(label, address);
      wrap.title = this.src;
      return wrap;
    }
    const img = document.createElement('img');
    img.className = 'cm-p-image';
    img.loading = 'lazy';
    img.draggable = false;
    const { text, width } = imageAlt(this.alt);
    img.alt = text;
    if (width !== null) img.style.width = `${width}px`;
    if (this.path !== '') img.dataset.pSrc = this.path;
    img.addEventListener('error', () => {
      const missing = document.createElement('span');
      missing.className = 'cm-p-image-missing';
      missing.textContent = this.alt || this.src;
      img.replaceWith(missing);
    });
    img.src = this.src;
    wrap.append(img);
    this.decorate(wrap);
    return wrap;
  }

  private decorate(wrap: HTMLElement): void {
    if (wrap.classList.contains('cm-p-image-remote')) return;
    wrap.className = this.selected ? 'cm-p-image-wrap cm-p-image-wrap-sel' : 'cm-p-image-wrap';
    if (this.selected) wrap.removeAttribute('aria-hidden');
    else wrap.setAttribute('aria-hidden', 'true');
    for (const grip of wrap.querySelectorAll('.cm-p-image-grip')) grip.remove();
    const img = wrap.querySelector('img');
    if (this.selected && img) for (const corner of GRIPS) wrap.append(this.grip(corner, img));
  }

  private grip(corner: (typeof GRIPS)[number], img: HTMLImageElement): HTMLElement {
    const grip = document.createElement('span');
    grip.className = `cm-p-image-grip cm-p-image-grip-${corner}`;
    grip.dataset.pGrip = corner;
    const direction = corner.endsWith('w') ? -1 : 1;
    let drag: { x: number; width: number; pointer: number } | null = null;
    let current = 0;
    grip.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      event.stopPropagation();
      const width = img.getBoundingClientRect().width;
      drag = { x: event.clientX, width, pointer: event.pointerId };
      current = width;
      grip.setPointerCapture?.(event.pointerId);
    });
    grip.addEventListener('pointermove', (event) => {
      if (!drag) return;
      current = Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, drag.width + (event.clientX - drag.x) * direction));
      img.style.width = `${Math.round(current)}px`;
    });
    const end = () => {
      if (!drag) return;
      const start = drag;
      drag = null;
      if (grip.hasPointerCapture?.(start.pointer)) grip.releasePointerCapture(start.pointer);
      if (Math.round(current) !== Math.round(start.width)) this.onResize(this.path, Math.round(current));
    };
    grip.addEventListener('pointerup', end);
    grip.addEventListener('pointercancel', end);
    // The editor must not see the grip's presses as clicks in the text.
    grip.addEventListener('mousedown', (event) => {
      event.preventDefault();
      event.stopPropagation();
    });
    return grip;
  }

  override ignoreEvent(event: Event): boolean {
    return event.target instanceof Element && event.target.closest('.cm-p-image-grip') !== null;
  }
}
