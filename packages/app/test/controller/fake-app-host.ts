/**
 * A stand-in host object for controller tests: vaults in memory per owner, preferences in memory with
 * failure switches, and the real vault gate in front of every vault opening.
 */
import { afterEach } from 'vitest';
import type { AppHost, PrefStore } from '../../src/boot/host-types';
import { VaultGate } from '../../src/boot/vault-gate';
import { AppController, type AppToast, type ControllerOptions } from '../../src/controller';
import { GlobalHotkeyManager } from '../../src/host/hotkeys';
import { windowChromeFor } from '../../src/host/window-chrome';
import { IntentQueue } from '../../src/intents';
import { AppUpdater } from '../../src/update';
import { MemoryVaultStorage, type VaultStorage } from '../../src/vault';
import { Clock, T0 } from '../notes/helpers';

export class MemoryPrefs implements PrefStore {
  readonly values = new Map<string, unknown>();
  failReads = false;
  failWrites = false;
  readonly written: [string, unknown][] = [];

  constructor(initial: Record<string, unknown> = {}) {
    for (const [key, value] of Object.entries(initial)) this.values.set(key, value);
  }

  async get(key: string, fallback?: unknown): Promise<unknown> {
    if (this.failReads) throw new Error('prefs.json: не удалось прочитать файл');
    return this.values.has(key) ? this.values.get(key) : fallback;
  }

  async set(key: string, value: unknown): Promise<void> {
    if (this.failWrites) throw new Error('prefs.json: не удалось записать файл');
    this.written.push([key, value]);
    this.values.set(key, value);
  }

  async remove(key: string): Promise<void> {
    this.values.delete(key);
  }

  subscribe(): () => void {
    return () => undefined;
  }
}

export interface FakeAppHost extends AppHost {
  prefs: MemoryPrefs;
  /** The vault each owner's restore opens (absent or null: none). */
  vaults: Map<string, VaultStorage | null>;
  /** Owners asked for, in order. */
  restored: string[];
  saved: { name: string; bytes: Uint8Array; type: string }[];
}

export function fakeAppHost(options: { prefs?: Record<string, unknown>; vaults?: Record<string, VaultStorage | null> } = {}): FakeAppHost {
  const gate = new VaultGate();
  const vaults = new Map(Object.entries(options.vaults ?? {}));
  const intents = new IntentQueue();
  const restored: string[] = [];
  const saved: FakeAppHost['saved'] = [];
  const host: FakeAppHost = {
    platform: {
      kind: 'windows',
      version: '0.2.0',
      biometrics: null,
      haptics: null,
      globalHotkey: new GlobalHotkeyManager(),
      shareTarget: null,
      updater: new AppUpdater(),
      secureFlag: () => undefined,
      pickVaultDirectory: async () => null,
      window: windowChromeFor('linux'),
    },
    async restoreVault(owner = 'local') {
      restored.push(owner);
      const storage = vaults.get(owner) ?? null;
      if (storage === null) return null;
      return gate.switchTo(async () => storage);
    },
    prefs: new MemoryPrefs(options.prefs),
    openExternal: async () => undefined,
    openAttachment: async () => false,
    cloudBaseUrl: 'https://example.invalid/api/v1',
    takeInitialAuthCallback: async () => null,
    onAuthCallback: () => () => undefined,
    takeInitialIntent: () => intents.takeInitial(),
    onIntent: (handler) => intents.onIntent(handler),
    readOpenedFile: async () => null,
    pdf: null,
    async saveFile(name, bytes, type) {
      saved.push({ name, bytes, type });
      return true;
    },
    credentials: { get: async () => null, set: async () => undefined, remove: async () => undefined },
    vaultGate: gate,
    vaults,
    restored,
    saved,
  };
  return host;
}

export { Clock, T0 };

export interface Harness {
  host: FakeAppHost;
  controller: AppController;
  toasts: AppToast[];
  clock: Clock;
}

/** A controller over the fake host, its toasts collected. Nothing is booted yet. */
export function makeController(
  host: FakeAppHost = fakeAppHost(),
  options: ControllerOptions = {},
  clock = new Clock(),
): Harness {
  const toasts: AppToast[] = [];
  const controller = new AppController(host, (toast) => toasts.push(toast), 'ru', { now: clock.now, ...options });
  return { host, controller, toasts, clock };
}

/** A memory vault on the clock, with its files. */
export function memoryVault(clock: Clock, files: Record<string, string> = {}): MemoryVaultStorage {
  return new MemoryVaultStorage({ now: clock.now, files });
}

/** A booted controller over one memory vault of the local owner, onboarded. */
export async function bootedWithVault(files: Record<string, string> = {}, options: ControllerOptions = {}) {
  const clock = new Clock();
  const storage = memoryVault(clock, files);
  const host = fakeAppHost({ prefs: { onboarded: true }, vaults: { local: storage } });
  const harness = makeController(host, options, clock);
  await harness.controller.boot();
  return { ...harness, storage };
}

/**
 * For a test file: `bootedWithVault` with these options, each controller disposed after its test.
 * Renames run at once unless the options say otherwise.
 */
export function vaultsForEachTest(options: ControllerOptions = { store: { renameDelayMs: 0 } }) {
  const running: AppController[] = [];
  afterEach(() => {
    for (const controller of running.splice(0)) controller.dispose();
  });
  return async (files: Record<string, string> = {}) => {
    const harness = await bootedWithVault(files, options);
    running.push(harness.controller);
    return harness;
  };
}

/** Lets queued promise callbacks run (the change queue's writes, refreshes). */
export async function settle(controller: AppController): Promise<void> {
  for (let i = 0; i < 3; i++) {
    await controller.writes.settled();
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
}

/** The change queue file as JSON, or null. */
export function queueFile(storage: MemoryVaultStorage): { version: number; changes: { path: string; kind: string; at: number }[] } | null {
  const text = storage.snapshot()['.pernoka/sync-queue.json'];
  return text === undefined ? null : JSON.parse(text);
}
