/** Small inline pictures of the widgets, drawn as SVG. */
const NS = 'http://www.w3.org/2000/svg';

export function svgIcon(viewBox: string, paths: readonly { d: string; cls?: string }[], cls?: string): SVGSVGElement {
  const svg = document.createElementNS(NS, 'svg');
  svg.setAttribute('viewBox', viewBox);
  svg.setAttribute('aria-hidden', 'true');
  if (cls) svg.setAttribute('class', cls);
  for (const { d, cls: pathClass } of paths) {
    const path = document.createElementNS(NS, 'path');
    path.setAttribute('d', d);
    if (pathClass) path.setAttribute('class', pathClass);
    svg.append(path);
  }
  return svg;
}

export function svgRect(svg: SVGSVGElement, attrs: Record<string, string>): void {
  const rect = document.createElementNS(NS, 'rect');
  for (const [name, value] of Object.entries(attrs)) rect.setAttribute(name, value);
  svg.prepend(rect);
}
