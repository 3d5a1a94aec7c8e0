/**
 * The account tests' pieces: the stand-in maker's service (one per test file, over https with its
 * own certificate), an account client over it with a clock of its own, preferences and a credential
 * store in memory.
 */
import { afterAll, beforeAll, beforeEach } from 'vitest';
import { AccountClient, parseAuthCallback, type AccountHost } from '../../src/account';
import type { AuthCallback, CredentialStore } from '../../src/boot/host-types';
import type { CredentialName } from '../../src/host/credentials';
import { MemoryPrefs } from '../controller/fake-app-host';
import { startMakerService, type MakerService } from '../../../../tests/lib/maker-service.mjs';

export class MemoryCredentials implements CredentialStore {
  readonly entries = new Map<CredentialName, unknown>();
  down = false;

  async get(name: CredentialName): Promise<unknown> {
    if (this.down) throw new Error('защищённое хранилище недоступно');
    return this.entries.get(name) ?? null;
  }
  async set(name: CredentialName, value: unknown): Promise<void> {
    if (this.down) throw new Error('защищённое хранилище недоступно');
    if (value === null) this.entries.delete(name);
    else this.entries.set(name, structuredClone(value));
  }
  async remove(name: CredentialName): Promise<void> {
    if (this.down) throw new Error('защищённое хранилище недоступно');
    this.entries.delete(name);
  }
}

/** The stand-in for the test file, its switches and records reset before each test. */
export function useMakerService(): { current: MakerService } {
  const holder = {} as { current: MakerService };
  beforeAll(async () => {
    holder.current = await startMakerService();
  });
  afterAll(async () => {
    await holder.current.stop();
    holder.current.tls.remove();
  });
  beforeEach(() => {
    const service = holder.current;
    Object.assign(service.switches, {
      delayMs: 0,
      methods: { yandex: true, tovelo: false },
      letterPauseMs: 60_000,
      mailFails: false,
      browserError: null,
    });
    service.requests.length = 0;
    service.letters.length = 0;
  });
  return holder;
}

export interface ClientRig {
  client: AccountClient;
  host: AccountHost & { prefs: MemoryPrefs; credentials: MemoryCredentials };
  clock: { now: number };
}

export function clientRig(service: MakerService, given: Partial<Pick<ClientRig['host'], 'prefs' | 'credentials'>> = {}): ClientRig {
  const clock = { now: Date.now() };
  const host = {
    cloudBaseUrl: `${service.baseUrl}/`,
    prefs: given.prefs ?? new MemoryPrefs(),
    credentials: given.credentials ?? new MemoryCredentials(),
    platform: { kind: 'windows' },
  } as ClientRig['host'];
  const client = new AccountClient(host, { fetch: service.fetch, now: () => clock.now });
  return { client, host, clock };
}

/** The "pernoka://" link a browser sign-in page of the service ends in, for the address the app opened. */
export async function browserLink(service: MakerService, address: string): Promise<string> {
  const page = await (await service.fetch(address)).text();
  const link = /id="continue" href="([^"]+)"/.exec(page)?.[1];
  if (link === undefined) throw new Error(`no link on the page: ${page}`);
  return link.replace(/&amp;/g, '&').replace(/&quot;/g, '"');
}

export function callbackOf(link: string): AuthCallback {
  const callback = parseAuthCallback(link);
  if (callback === null) throw new Error('the link is no callback');
  return callback;
}
