// Stand-ins for browser features that jsdom lacks.

export interface FakeMediaQuery {
  set(matches: boolean): void;
  listeners(): number;
}

/** Installs window.matchMedia answering the given queries; each can be flipped later. */
export function installMatchMedia(initial: Record<string, boolean>): Record<string, FakeMediaQuery> {
  const state = new Map<string, { matches: boolean; listeners: Set<() => void> }>();
  const control: Record<string, FakeMediaQuery> = {};
  const entry = (query: string) => {
    let e = state.get(query);
    if (!e) {
      e = { matches: initial[query] ?? false, listeners: new Set() };
      state.set(query, e);
    }
    return e;
  };
  for (const query of Object.keys(initial)) {
    const e = entry(query);
    control[query] = {
      set(matches) {
        e.matches = matches;
        for (const listener of [...e.listeners]) listener();
      },
      listeners: () => e.listeners.size,
    };
  }
  window.matchMedia = ((query: string) => {
    const e = entry(query);
    return {
      get matches() {
        return e.matches;
      },
      media: query,
      addEventListener: (_: string, fn: () => void) => e.listeners.add(fn),
      removeEventListener: (_: string, fn: () => void) => e.listeners.delete(fn),
    } as unknown as MediaQueryList;
  }) as typeof window.matchMedia;
  return control;
}

export function removeMatchMedia() {
  delete (window as { matchMedia?: unknown }).matchMedia;
}

/** A storage that keeps entries in a map and can be told to fail. */
export function memoryStorage(entries: Record<string, string> = {}) {
  const map = new Map(Object.entries(entries));
  const storage = {
    failReads: false,
    failWrites: false,
    writes: 0,
    getItem(key: string) {
      if (storage.failReads) throw new Error('storage disabled');
      return map.has(key) ? map.get(key)! : null;
    },
    setItem(key: string, value: string) {
      if (storage.failWrites) throw new Error('quota exceeded');
      storage.writes++;
      map.set(key, value);
    },
    read(key: string) {
      return map.get(key);
    },
  };
  return storage;
}

/** jsdom lays nothing out, so every element reads as not rendered; treat connected elements as rendered. */
export function pretendLayout() {
  const proto = HTMLElement.prototype;
  const original = Object.getOwnPropertyDescriptor(proto, 'offsetParent');
  Object.defineProperty(proto, 'offsetParent', {
    configurable: true,
    get(this: HTMLElement) {
      return this.isConnected && !this.hidden ? this.ownerDocument.body : null;
    },
  });
  return () => {
    if (original) Object.defineProperty(proto, 'offsetParent', original);
  };
}
