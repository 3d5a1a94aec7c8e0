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
  /** Milliseconds until it hides (default 6000). */
  duration?: number;
  className?: string;
}

export interface ToastApi {
  show(toast: Toast): void;
  dismiss(): void;
  current: Toast | null;
}

export const defaultToastDuration = 6000;
// Timers beyond this fire at once in browsers; such a toast simply stays until replaced or dismissed.
const longestTimer = 2 ** 31 - 1;

const ToastContext = createContext<ToastApi | null>(null);

export interface ToastViewProps {
  message: ReactNode;
  actionLabel?: ReactNode;
  onAction?: () => void;
  className?: string;
}

export function ToastView({ message, actionLabel, onAction, className }: ToastViewProps) {
  return (
    <div className={joinClasses('p-toast', className)} role="status" aria-live="polite">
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

/** Shows one toast at a time at the bottom of the window; a new one replaces the visible one at once. */
export function ToastProvider({ children, container }: ToastProviderProps) {
  const [current, setCurrent] = useState<Toast | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancelTimer = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);

  const dismiss = useCallback(() => {
    cancelTimer();
    setCurrent(null);
  }, [cancelTimer]);

  const show = useCallback(
    (toast: Toast) => {
      cancelTimer();
      setCurrent(toast);
      const duration = toast.duration === undefined || Number.isNaN(toast.duration) ? defaultToastDuration : toast.duration;
      if (duration > longestTimer) return;
      timer.current = setTimeout(() => {
        timer.current = null;
        setCurrent(null);
      }, duration);
    },
    [cancelTimer],
  );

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
