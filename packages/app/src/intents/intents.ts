/**
 * Requests from outside the page's own interface (a file opened from the system, a note to open, a
 * new note), queued until the application shell installs its handler.
 */
import { onOpenFile } from '../host/commands';

export type Intent = { kind: 'open-file'; path: string } | { kind: 'new-note' } | { kind: 'open-note'; id: string };

export type IntentHandler = (intent: Intent) => void;

export class IntentQueue {
  /** Intents not yet handed to a handler, oldest first. */
  private readonly pending: Intent[] = [];
  private handler: IntentHandler | null = null;

  /** To the installed handler at once, or onto the end of the queue. */
  deliver(intent: Intent): void {
    if (this.handler) this.handler(intent);
    else this.pending.push(intent);
  }

  /** Removes and answers the oldest queued intent, or null. */
  takeInitial(): Intent | null {
    return this.pending.shift() ?? null;
  }

  /**
   * Installs the handler and hands it every queued intent, oldest first. The stop function removes
   * this handler (when it is still the installed one); intents queue again afterwards.
   */
  onIntent(handler: IntentHandler): () => void {
    this.handler = handler;
    while (this.pending.length > 0 && this.handler === handler) handler(this.pending.shift()!);
    return () => {
      if (this.handler === handler) this.handler = null;
    };
  }

  get size(): number {
    return this.pending.length;
  }
}

/** The page's one intent queue. */
export const pageIntents = new IntentQueue();

export function deliverIntent(intent: Intent): void {
  pageIntents.deliver(intent);
}

/**
 * Turns every file the system opens with the app into an "open-file" intent, one per path in the
 * payload's order. Made once while the main script is evaluated, so files announced early are queued.
 */
export function subscribeOpenFiles(queue: IntentQueue = pageIntents): () => void {
  return onOpenFile((paths) => {
    for (const path of paths) queue.deliver({ kind: 'open-file', path });
  });
}
