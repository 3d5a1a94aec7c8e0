/** The on-screen keyboard's height, kept in "--p-keyboard" on the document's root element. */
import { useEffect } from 'react';

export const KEYBOARD_PROPERTY = '--p-keyboard';
/** Smaller differences are the browser's own bars, not a keyboard. */
const KEYBOARD_THRESHOLD_PX = 80;

export function keyboardInset(innerHeight: number, viewportHeight: number, offsetTop: number): number {
  const inset = innerHeight - viewportHeight - offsetTop;
  return inset > KEYBOARD_THRESHOLD_PX ? Math.round(inset) : 0;
}

export function useKeyboardInset(): void {
  useEffect(() => {
    const viewport = typeof window === 'undefined' ? undefined : window.visualViewport;
    if (!viewport) return;
    const root = document.documentElement;
    const update = () => {
      root.style.setProperty(KEYBOARD_PROPERTY, `${keyboardInset(window.innerHeight, viewport.height, viewport.offsetTop)}px`);
    };
    update();
    viewport.addEventListener('resize', update);
    viewport.addEventListener('scroll', update);
    return () => {
      viewport.removeEventListener('resize', update);
      viewport.removeEventListener('scroll', update);
      root.style.removeProperty(KEYBOARD_PROPERTY);
    };
  }, []);
}
