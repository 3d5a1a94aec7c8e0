import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from 'react';
import { createPortal } from 'react-dom';
import { joinClasses } from './joinClasses';

/** One short message with an optional action. */
export interface Toast {
  message: ReactNode;
  actionLabel?: ReactNode;
  onAction?: () => void;
  /** Milliseconds until it hides (default 6000; a toast with an action stays at least 8000). */
  duration?: number;
  className?: string;
}

export interface ToastApi {
  show(toast: Toast): void;
  dismiss(): void;
  current: Toast | null;
}

export const defaultToastDuration = 6000;
/**
 * A toast with an action stays at least this long, so that the action can be reached, and it stays
 * while the pointer or the keyboard focus is on it; once both have left, it stays for the time it
 * had left, and at least `actionToastResume` more.
 */
export const actionToastDuration = 8000;
export const actionToastResume = 2000;
// Timers beyond this fire at once in browsers; such a toast simply stays until replaced or dismissed.
const longestTimer = 2 ** 31 - 1;

const ToastContext = createContext<ToastApi | null>(null);

export interface ToastViewProps {
  message: ReactNode;
  actionLabel?: ReactNode;
  onAction?: () => void;
  className?: string;
  /** Called when the pointer or the keyboard focus comes onto the toast (true) or leaves it (false). */
  onHold?: (by: 'pointer' | 'focus', on: boolean) => void;
}

export function ToastView({ message, actionLabel, onAction, className, onHold }: ToastViewProps) {
  return (
    <div
      className={joinClasses('p-toast', className)}
      role="status"
      aria-live="polite"
      onPointerEnter={onHold && (() => onHold('pointer', true))}
      onPointerLeave={onHold && (() => onHold('pointer', false))}
      onFocus={onHold && (() => onHold('focus', true))}
      onBlur={
        onHold &&
        ((event) => {
          // Focus moving between the toast's own elements stays on it.
          const next = event.relatedTarget;
          if (!(next instanceof Node && event.currentTarget.contains(next))) onHold('focus', false);
        })
      }
    >
      <span>{message}</span>
      {actionLabel != null && (
        <button type="button" className="p-toast__action" onClick={onAction}>
          {actionLabel}
        </button>
      )}
    </div>
  );
}

export interface ToastProviderProps {
  children?: ReactNode;
  /** Where the toast is rendered; the document body by default. */
  container?: Element | null;
}

/** Whether the toast's time stands still: a toast with an action, with the pointer or the focus on it. */
const isHeld = (held: { pointer: boolean; focus: boolean; action: boolean }) => held.action && (held.pointer || held.focus);

/** Shows one toast at a time at the bottom of the window; a new one replaces the visible one at once. */
export function ToastProvider({ children, container }: ToastProviderProps) {
  const [current, setCurrent] = useState<Toast | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // The hide timer's moment, and what is left of it while the toast is held (pointer or focus on it).
  const hideAt = useRef(0);
  const left = useRef(0);
  const held = useRef({ pointer: false, focus: false, action: false });

  const cancelTimer = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);

  const hide = useCallback(() => {
    cancelTimer();
    // The view goes with it, and neither the pointer nor the focus can leave it to say so.
    held.current = { pointer: false, focus: false, action: false };
    setCurrent(null);
  }, [cancelTimer]);

  const arm = useCallback(
    (ms: number) => {
      cancelTimer();
      left.current = ms;
      if (ms > longestTimer) return;
      hideAt.current = Date.now() + ms;
      timer.current = setTimeout(() => {
        timer.current = null;
        hide();
      }, ms);
    },
    [cancelTimer, hide],
  );

  const show = useCallback(
    (toast: Toast) => {
      cancelTimer();
      setCurrent(toast);
      let duration = toast.duration === undefined || Number.isNaN(toast.duration) ? defaultToastDuration : toast.duration;
      const action = toast.actionLabel != null;
      if (action) duration = Math.max(duration, actionToastDuration);
      // A toast replacing another keeps its view: the pointer or focus on it stays there.
      held.current.action = action;
      if (isHeld(held.current)) left.current = duration;
      else arm(duration);
    },
    [cancelTimer, arm],
  );

  const hold = useCallback(
    (by: 'pointer' | 'focus', on: boolean) => {
      const wasHeld = isHeld(held.current);
      held.current[by] = on;
      if (isHeld(held.current) === wasHeld) return;
      if (!wasHeld) {
        if (timer.current !== null) left.current = Math.max(0, hideAt.current - Date.now());
        cancelTimer();
      } else if (left.current <= longestTimer) arm(Math.max(left.current, actionToastResume));
    },
    [cancelTimer, arm],
  );

  const dismiss = hide;

  useEffect(() => cancelTimer, [cancelTimer]);

  useEffect(() => {
    if (!current || typeof document === 'undefined') return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') dismiss();
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, [current, dismiss]);

  const api = useMemo<ToastApi>(() => ({ show, dismiss, current }), [show, dismiss, current]);

  const target = container !== undefined ? container : typeof document === 'undefined' ? null : document.body;

  return (
    <ToastContext.Provider value={api}>
      {children}
      {current &&
        target &&
        createPortal(
          <div className="p-toast-layer">
            <ToastView
              message={current.message}
              actionLabel={current.actionLabel}
              className={current.className}
              onHold={hold}
              onAction={
                current.onAction
                  ? () => {
                      // The action runs and the toast goes at once, without waiting for an asynchronous action.
                      current.onAction?.();
                      dismiss();
                    }
                  : undefined
              }
            />
          </div>,
          target,
        )}
    </ToastContext.Provider>
  );
}

export function useToast(): ToastApi {
  const api = useContext(ToastContext);
  if (!api) throw new Error('useToast() требует <ToastProvider>');
  return api;
}
