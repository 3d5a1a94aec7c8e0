/** The host's dialogs. */
import { invoke } from '../bridge';

export interface OpenDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  defaultPath?: string;
  /** The buttons' labels, in the app's language (the host's own Russian ones otherwise). */
  acceptLabel?: string;
  cancelLabel?: string;
}

/** A path, a list of paths (with `multiple`), or null when the user cancelled. */
export function openDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke<string | string[] | null>('plugin:dialog|open', { ...options });
}

export interface MessageDialogOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
  /** Labels of the buttons, the confirming one first. */
  buttons?: string[];
}

/** Shows a message; answers the label of the button the user pressed. */
export function messageDialog(message: string, options: MessageDialogOptions = {}): Promise<string> {
  return invoke<string>('plugin:dialog|message', { message, ...options });
}
