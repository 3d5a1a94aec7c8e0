/** Global hotkeys: registered with the host, pressed anywhere in the system. */
import { invoke, listen } from './bridge';
import { hostEvents } from './events';
import type { HostOs } from './host-os';

export type HotkeyHandler = (accelerator: string) => void;

/** The shell's default accelerator on the host OS. */
export function defaultHotkeyFor(os: HostOs): string {
  return os === 'macos' ? 'Cmd+Alt+N' : 'Ctrl+Alt+N';
}

const nothing: HotkeyHandler = () => undefined;

export class GlobalHotkeyManager {
  private readonly handlers = new Map<string, HotkeyHandler>();
  private listening: Promise<() => void> | null = null;
  /** The accelerator `bootDefault` registered with its empty handler, or null. */
  private shellDefault: string | null = null;

  /** Subscribes to the host's hotkey event once; later calls answer the same subscription. */
  ensureListening(): Promise<() => void> {
    this.listening ??= Promise.resolve(
      listen<string>(hostEvents.globalHotkey, (accelerator) => {
        if (typeof accelerator !== 'string') return;
        this.handlers.get(accelerator)?.(accelerator);
      }),
    );
    return this.listening;
  }

  /** Registers the accelerator with the host; a refusal removes the handler again and rejects. */
  async register(accelerator: string, handler: HotkeyHandler): Promise<void> {
    await this.ensureListening();
    const previousDefault = this.shellDefault;
    // Once a real handler takes the accelerator, it is no longer the empty default and must never be
    // freed as one when another accelerator is registered later.
    this.shellDefault = null;
    if (previousDefault !== null && previousDefault !== accelerator) await this.unregister(previousDefault);
    this.handlers.set(accelerator, handler);
    try {
      await invoke('hotkey_register', { accelerator });
    } catch (err) {
      if (this.handlers.get(accelerator) === handler) this.handlers.delete(accelerator);
      throw err;
    }
  }

  async unregister(accelerator: string): Promise<void> {
    this.handlers.delete(accelerator);
    if (this.shellDefault === accelerator) this.shellDefault = null;
    await invoke('hotkey_unregister', { accelerator });
  }

  /**
   * Registers the shell's default accelerator with a handler that does nothing (the host brings the
   * window forward on every press), unless a handler holds it already. Answers the accelerator, or
   * null on any failure.
   */
  async bootDefault(accelerator: string): Promise<string | null> {
    try {
      await this.ensureListening();
      if (this.handlers.has(accelerator)) return accelerator;
      await this.register(accelerator, nothing);
      this.shellDefault = accelerator;
      return accelerator;
    } catch {
      return null;
    }
  }
}
