/**
 * What the shell takes from the host: the quick-note hotkey, the intents (files opened from the
 * system, notes to open, new notes), and the system back action where a host has one.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import type { AppController } from '../controller';
import { isImportableNote } from '../import';
import type { Intent } from '../intents';

/** The quick note's global accelerator, the same text on every host OS. */
export const QUICK_NOTE_ACCELERATOR = 'Ctrl+Alt+N';

// Registrations and their removals reach the host one after another, so a shell that mounts again at
// once never asks for an accelerator it still holds.
let hotkeyChain: Promise<unknown> = Promise.resolve();
const inTurn = (step: () => Promise<unknown>) => {
  hotkeyChain = hotkeyChain.then(step).catch(() => undefined);
};

export function useQuickNoteHotkey(controller: AppController): void {
  useEffect(() => {
    const manager = controller.host.platform.globalHotkey;
    if (!manager) return;
    inTurn(() => manager.register(QUICK_NOTE_ACCELERATOR, () => controller.openQuickNote()));
    return () => inTurn(() => manager.unregister(QUICK_NOTE_ACCELERATOR));
  }, [controller]);
}

export function useSystemBack(controller: AppController): void {
  useEffect(() => {
    const subscribe = controller.host.onSystemBack;
    if (!subscribe) return;
    return subscribe.call(controller.host, () => void controller.handleSystemBack());
  }, [controller]);
}

export interface OpenedFile {
  id: number;
  name: string;
  bytes: Uint8Array;
}

/** The last segment of a path split at "/" and "\\" (the whole text when it has none). */
export function fileNameOf(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] || path;
}

/**
 * Handles the host's intents. Opened files that could be read wait in a queue, oldest read first;
 * `pick` imports the first into a folder and `dismiss` drops it, each at most once per file.
 */
export function useIntents(controller: AppController) {
  const [files, setFiles] = useState<OpenedFile[]>([]);
  const nextId = useRef(1);

  useEffect(() => {
    const unavailable = () => controller.toast({ message: controller.strings.library.openFileUnavailable });
    const handle = (intent: Intent) => {
      switch (intent.kind) {
        case 'new-note':
          controller.openQuickNote();
          return;
        case 'open-note':
          controller.openNote(intent.id);
          return;
        case 'open-file': {
          const name = fileNameOf(intent.path);
          // Only notes come in this way: anything else is said at once, before a folder is asked for.
          if (!isImportableNote(name)) {
            controller.toast({ message: controller.strings.library.openFileNotNote(name) });
            return;
          }
          controller.host.readOpenedFile(intent.path).then(
            (bytes) => {
              if (bytes === null) return unavailable();
              const file = { id: nextId.current++, name, bytes };
              setFiles((queue) => [...queue, file]);
            },
            unavailable,
          );
          return;
        }
        default:
          return;
      }
    };
    const first = controller.host.takeInitialIntent();
    if (first) handle(first);
    const stop = controller.host.onIntent(handle);
    // A read still under way when the shell goes lands in a queue nobody shows; nothing else is lost.
    return stop;
  }, [controller]);

  const dismiss = useCallback((id: number) => setFiles((queue) => queue.filter((file) => file.id !== id)), []);
  const pick = useCallback(
    (file: OpenedFile, folder: string) => {
      void controller
        .importOpenedFile(file.name, file.bytes, folder)
        .then((path) => {
          if (path !== null) controller.openNote(path);
        })
        .catch(() => undefined);
      dismiss(file.id);
    },
    [controller, dismiss],
  );
  return { current: files[0] ?? null, pick, dismiss };
}
