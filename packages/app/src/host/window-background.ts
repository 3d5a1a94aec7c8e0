/**
 * The window's own background follows the page's: the host paints the frame around the page (its
 * resize border) in the theme's background colour, so a dark theme shows no light frame. The page
 * tells the host the colour (`window_background`) at start and whenever the theme changes; one
 * request per change, none while it stays.
 */
import { invoke } from './bridge';

/** The theme's background colour as the page paints it: its `--bg` token, else the body's. */
export function pageBackground(root: HTMLElement = document.documentElement): string {
  const token = getComputedStyle(root).getPropertyValue('--bg').trim();
  if (token !== '') return token;
  return document.body ? getComputedStyle(document.body).backgroundColor : '';
}

/** Sends the background now and after every change of the theme; answers the way to stop. */
export function followPageBackground(root: HTMLElement = document.documentElement): () => void {
  let sent = '';
  const send = () => {
    const color = pageBackground(root);
    if (color === '' || color === sent) return;
    sent = color;
    // A host without the command (an older one) keeps its frame: nothing to report.
    invoke('window_background', { color }).catch(() => undefined);
  };
  const observer = new MutationObserver(send);
  observer.observe(root, { attributes: true, attributeFilter: ['data-theme'] });
  send();
  return () => observer.disconnect();
}
