/**
 * When to tell the host the page has drawn. In a visible window that is two animation frames after
 * the first render. The main window starts hidden, though, and a hidden web view runs no animation
 * frames: waiting for them would leave the window unshown until the host's fallback reveal. So
 * while the document is hidden the page reports as soon as the first render has been committed and
 * laid out, which is all the host waits for before it shows the window.
 */
export function afterFirstFrames(callback: () => void, rendered: () => boolean): void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    callback();
  };
  requestAnimationFrame(() => requestAnimationFrame(once));
  const whileHidden = () => {
    if (done || document.visibilityState !== 'hidden') return;
    if (!rendered()) {
      setTimeout(whileHidden, 10);
      return;
    }
    void document.body?.offsetHeight; // lay out what was rendered, so the first shown frame is whole
    once();
  };
  setTimeout(whileHidden, 0);
}
