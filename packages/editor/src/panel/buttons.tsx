/**
 * The panel's two kinds of button. Both act without taking the focus from the editor: a plain
 * button on pointer down, a menu button on pointer up (so that a long press can mean something
 * else). A click from the keyboard (Enter, Space on a focused button) acts as a press.
 */
import { useEffect, useRef, type MouseEvent, type PointerEvent, type ReactNode, type Ref } from 'react';

export const LONG_PRESS_MS = 450;

const keyboardClick = (event: MouseEvent) => event.detail === 0;

interface ButtonLook {
  label: string;
  active: boolean;
  children: ReactNode;
}

export function PanelButton({ label, active, children, onPress }: ButtonLook & { onPress(): void }) {
  return (
    <button
      type="button"
      className={`pp-panel__btn${active ? ' pp-panel__btn--active' : ''}`}
      title={label}
      aria-label={label}
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        event.preventDefault();
        onPress();
      }}
      onClick={(event) => keyboardClick(event) && onPress()}
    >
      {children}
    </button>
  );
}

export function MenuButton({
  label,
  active,
  expanded,
  children,
  onPress,
  onLongPress,
  buttonRef,
}: ButtonLook & { expanded: boolean; onPress(): void; onLongPress?: () => void; buttonRef?: Ref<HTMLButtonElement> }) {
  const gesture = useRef({ timer: 0, long: false, live: false });
  const stop = () => {
    window.clearTimeout(gesture.current.timer);
    gesture.current.timer = 0;
  };
  useEffect(() => stop, []);
  return (
    <button
      ref={buttonRef}
      type="button"
      className={`pp-panel__btn${active ? ' pp-panel__btn--active' : ''}`}
      title={label}
      aria-label={label}
      aria-expanded={expanded}
      aria-haspopup="menu"
      aria-pressed={active}
      onPointerDown={(event: PointerEvent) => {
        if (event.button !== 0) return;
        event.preventDefault();
        stop();
        gesture.current = { timer: 0, long: false, live: true };
        if (onLongPress) {
          gesture.current.timer = window.setTimeout(() => {
            gesture.current.timer = 0;
            gesture.current.long = true;
            onLongPress();
          }, LONG_PRESS_MS);
        }
      }}
      onPointerUp={(event: PointerEvent) => {
        if (event.button !== 0) return;
        stop();
        const { long, live } = gesture.current;
        gesture.current.live = false;
        if (live && !long) onPress();
      }}
      onPointerLeave={stop}
      onPointerCancel={() => {
        stop();
        gesture.current.live = false;
      }}
      onContextMenu={(event) => {
        event.preventDefault();
        stop();
        gesture.current.live = false;
        onLongPress?.();
      }}
      onClick={(event) => keyboardClick(event) && onPress()}
    >
      {children}
    </button>
  );
}
