// What the keystroke-to-paint benches run inside the page, in headless Chromium and in the real web
// view alike: each function is handed to the page as its source text.

/**
 * In the page: records a sample for every key pressed in `target`, from the key event's time stamp to
 * the first task after the frame that follows the key's effect (the first change of the target's DOM, or
 * its input event for a text area).
 */
export function listen(target) {
  globalThis.__samples = [];
  if (globalThis.__listening) return;
  globalThis.__listening = true;
  let start = null;
  const changed = () => {
    if (start === null) return;
    const from = start;
    start = null;
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => globalThis.__samples.push(performance.now() - from);
      channel.port2.postMessage(null);
    });
  };
  target.addEventListener('keydown', (event) => void (start = event.timeStamp), true);
  target.addEventListener('input', changed);
  new MutationObserver(changed).observe(target, { subtree: true, childList: true, characterData: true });
}
/**
 * In the page: scrolls the editor (or the element of the selector) from its top in steps of a third of the view, and answers per step the
 * time from the scroll to the first task after the frame that follows it.
 */
export async function scrollSteps(steps, selector = null) {
  // The element of the selector; else the editor's own scroller, or the page when the editor grows with its text.
  const own = selector === null ? globalThis.__editor.view.scrollDOM : document.querySelector(selector);
  const scroller = selector !== null || own.scrollHeight > own.clientHeight + 1 ? own : document.scrollingElement;
  const frame = () => new Promise((done) => requestAnimationFrame(() => done()));
  const afterFrame = () =>
    new Promise((done) =>
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => done();
        channel.port2.postMessage(null);
      }),
    );
  scroller.scrollTop = 0;
  await frame();
  await frame();
  const samples = [];
  for (let i = 0; i < steps; i++) {
    const start = performance.now();
    const before = scroller.scrollTop;
    scroller.scrollTop += Math.round(Math.min(scroller.clientHeight, innerHeight) / 3);
    await afterFrame();
    if (scroller.scrollTop !== before) samples.push(performance.now() - start);
  }
  return samples;
}

