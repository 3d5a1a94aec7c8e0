import { afterEach, describe, expect, it, vi } from 'vitest';
import { SESSION_CREDENTIAL, accountPrefKeys, type AuthSession } from '../../src/account';
import type { AuthCallback } from '../../src/boot/host-types';
import { AccountOps, accountContextOf } from '../../src/controller/account-ops';
import type { AppController } from '../../src/controller';
import { finishOnboarding } from '../../src/screens/onboarding/folder-step';
import { LIST_ROUTE } from '../../src/state';
import { MemoryCredentials, browserLink, callbackOf, useMakerService } from '../account/service-harness';
import { fakeAppHost, makeController, memoryVault, settle, type FakeAppHost } from './fake-app-host';
import { Clock } from '../notes/helpers';

const service = useMakerService();
const running: AppController[] = [];
afterEach(() => {
  for (const controller of running.splice(0)) controller.dispose();
});

const EXPIRED = 'Ссылка больше не действует. Прислать новую?';

interface Rig {
  host: FakeAppHost & { credentials: MemoryCredentials };
  controller: AppController;
  toasts: { message: string }[];
  /** Announces a link as the host's event does. */
  announce(link: string): void;
  opened: string[];
}

/**
 * A controller with the account slice over the stand-in service, a vault for the local owner and
 * one for each owner named in `owners`.
 */
async function rig({ owners = [] as string[], initial = null as AuthCallback | null, credentials = new MemoryCredentials(), prefs = {} } = {}): Promise<Rig> {
  const clock = new Clock();
  const vaults: Record<string, ReturnType<typeof memoryVault>> = { local: memoryVault(clock, { 'local note.md': 'local' }) };
  for (const owner of owners) vaults[owner] = memoryVault(clock, { [`${owner}.md`]: owner });
  const host = fakeAppHost({ prefs: { onboarded: true, ...prefs }, vaults }) as Rig['host'];
  host.cloudBaseUrl = service.current.baseUrl;
  host.credentials = credentials;
  const handlers = new Set<(callback: AuthCallback) => void>();
  host.onAuthCallback = (handler) => {
    handlers.add(handler);
    return () => void handlers.delete(handler);
  };
  host.takeInitialAuthCallback = async () => initial;
  const opened: string[] = [];
  host.openExternal = async (url) => void opened.push(url);
  const harness = makeController(host, {
    seams: (c) => ({ account: new AccountOps(accountContextOf(c), { fetch: service.current.fetch }) }),
  });
  running.push(harness.controller);
  await harness.controller.boot();
  return {
    ...harness,
    host,
    opened,
    announce: (link) => {
      for (const handler of [...handlers]) handler(callbackOf(link));
    },
  };
}

/** Asks for a letter for the address and answers its app link. */
async function letterFor(controller: AppController, email: string): Promise<string> {
  expect(await controller.sendMagicLink(email, { marketing: false })).toBe('sent');
  return service.current.lastLetter(email)!.appLink;
}

const until = async (check: () => boolean) => {
  await vi.waitFor(() => expect(check()).toBe(true));
};

describe('controller: signing in', () => {
  it("a letter's link opens the owner's vault and returns to the remembered route, attaching no sync target", async () => {
    const { controller, host, announce } = await rig({ owners: ['anna@example.test'] });
    controller.beginSignIn(LIST_ROUTE);
    expect(controller.getState().route).toEqual({ name: 'signin' });
    announce(await letterFor(controller, 'Anna@Example.test'));
    await until(() => controller.openedForTest() === 'anna@example.test' && controller.getState().route.name === 'list');
    expect(controller.getState()).toMatchObject({ account: { email: 'anna@example.test', marketingOptIn: false, analyticsOptIn: false }, authBusy: false, authError: null });
    expect(controller.getState().notes.map((n) => n.path)).toEqual(['anna@example.test.md']);
    expect(host.prefs.values.get('account')).toEqual(controller.getState().account);
    expect(controller.hasSession()).toBe(true);
    expect(controller.getState().stack.some((route) => route.name === 'signin')).toBe(false);
    expect(controller.getState().backendId).toBeNull();
  });

  it('without a remembered route a sign-in ends in the sync settings; an owner without a vault is asked for a folder', async () => {
    const known = await rig({ owners: ['known@example.test'] });
    known.controller.beginSignIn();
    known.announce(await letterFor(known.controller, 'known@example.test'));
    await until(() => known.controller.getState().route.name === 'settings');
    expect(known.controller.getState().route).toEqual({ name: 'settings', section: 'sync' });

    const fresh = await rig();
    fresh.controller.beginSignIn(LIST_ROUTE);
    fresh.announce(await letterFor(fresh.controller, 'new@example.test'));
    await until(() => fresh.controller.getState().route.name === 'onboarding');
    expect(fresh.controller.getState().route).toEqual({ name: 'onboarding', step: 2 });
  });

  it('a link no sign-in here asked for is refused and shown on the sign-in screen; the remembered route waits for a good one', async () => {
    const { controller, announce } = await rig({ owners: ['late@example.test'] });
    controller.beginSignIn({ name: 'trash' });
    controller.navigate(LIST_ROUTE);
    announce('pernoka://auth?token=ml-planted-by-a-page');
    await until(() => controller.getState().authError !== null);
    expect(controller.getState()).toMatchObject({ route: { name: 'signin' }, authError: EXPIRED, authBusy: false, account: null });
    expect(service.current.requestsTo('/auth/magic-link/callback')).toEqual([]);

    announce(await letterFor(controller, 'late@example.test'));
    await until(() => controller.getState().route.name === 'trash');
  });

  it('the same link from the boot list and the event completes once', async () => {
    const sender = await rig();
    const link = await letterFor(sender.controller, 'twice@example.test');
    const pending = sender.host.prefs.values.get(accountPrefKeys.pendingNonce);
    const { controller, announce } = await rig({
      owners: ['twice@example.test'],
      initial: callbackOf(link),
      prefs: { [accountPrefKeys.pendingNonce]: pending, [accountPrefKeys.deviceId]: sender.host.prefs.values.get(accountPrefKeys.deviceId) },
    });
    announce(link);
    await until(() => controller.openedForTest() === 'twice@example.test');
    await settle(controller);
    expect(service.current.requestsTo('/auth/magic-link/callback')).toHaveLength(1);
    expect(controller.getState().authError).toBeNull();
  });

  it('a browser sign-in opens the address in the browser and completes from the link the page ends in', async () => {
    const { controller, opened, announce } = await rig({ owners: ['browser@example.test'] });
    controller.beginSignIn(LIST_ROUTE);
    await controller.startYandexSignIn({ marketing: true });
    expect(opened).toHaveLength(1);
    announce(await browserLink(service.current, opened[0]));
    await until(() => controller.openedForTest() === 'browser@example.test');
    expect(controller.getState().account).toEqual({ email: 'browser@example.test', marketingOptIn: true, analyticsOptIn: false });
  });

  it.each([
    ['a browser that cannot be opened', 'Не удалось войти · Попробуйте ещё раз'],
    ['a refused browser sign-in', 'Нужно снова войти в Яндекс.Диск'],
  ])('%s leaves its text', async (name, text) => {
    const { controller, host, announce, opened } = await rig();
    if (name.includes('opened')) {
      host.openExternal = async () => {
        throw new Error('no browser');
      };
      await controller.startToveloSignIn({ marketing: false });
    } else {
      service.current.switches.browserError = 'yandex_denied';
      await controller.startYandexSignIn({ marketing: false });
      announce(await browserLink(service.current, opened[0]));
      await until(() => controller.getState().authError !== null);
    }
    expect(controller.getState().authError).toBe(text);
  });

  it.each([
    ['a letter', async () => undefined, 'sent', null],
    ['a second letter within the pause', async (c: AppController) => void (await c.sendMagicLink('pause@example.test', { marketing: false })), 'recent', null],
    ['mail that could not be sent', async () => void (service.current.switches.mailFails = true), false, 'Письмо со ссылкой отправить не удалось. Войдите через Яндекс ID или попробуйте позже'],
    // Nothing listens there: the request gets no answer, as without a network.
    ['a letter with no network', async (c: AppController) => void (c.host.cloudBaseUrl = 'https://127.0.0.1:9/api/v1'), false, 'Нет связи с сервисом — проверьте интернет и попробуйте войти ещё раз'],
    ['a letter the service fails on', async () => service.current.failNext('/auth/magic-link', { status: 500, raw: 'x' }), false, 'Не удалось войти · Попробуйте ещё раз'],
  ])('sending %s answers its stage and text', async (_name, arrange, answer, error) => {
    const { controller } = await rig();
    await arrange(controller);
    expect(await controller.sendMagicLink('pause@example.test', { marketing: false })).toBe(answer);
    expect(controller.getState().authError).toBe(error);
  });
});

describe('controller: the session across starts, consents and signing out', () => {
  async function signedIn(email: string) {
    const rigged = await rig({ owners: [email] });
    rigged.controller.beginSignIn(LIST_ROUTE);
    rigged.announce(await letterFor(rigged.controller, email));
    await until(() => rigged.controller.openedForTest() === email);
    return rigged;
  }

  it('a confirmed consent survives a restart; a failed change toasts and keeps the value', async () => {
    const { controller, host } = await signedIn('consent@example.test');
    expect(await controller.setMarketingConsent(true)).toBe(true);
    expect(controller.getState().account?.marketingOptIn).toBe(true);

    service.current.failNext('/auth/analytics-consent', { status: 500, raw: 'x' });
    const toasts: string[] = [];
    controller.setToastSink((toast) => toasts.push(toast.message));
    expect(await controller.setAnalyticsConsent(true)).toBe(false);
    expect(toasts).toEqual(['Не удалось синхронизировать · Повторить']);

    const restarted = await rig({ owners: ['consent@example.test'], credentials: host.credentials, prefs: { account: { email: 'consent@example.test', marketingOptIn: false, analyticsOptIn: false } } });
    expect(restarted.controller.getState().account).toEqual({ email: 'consent@example.test', marketingOptIn: true, analyticsOptIn: false });
    expect(restarted.controller.openedForTest()).toBe('consent@example.test');
    expect(restarted.controller.hasSession()).toBe(true);
  });

  it('signing out tells the service, forgets the session and the account, and reopens the local vault', async () => {
    const { controller, host } = await signedIn('leaving@example.test');
    const session = host.credentials.entries.get(SESSION_CREDENTIAL) as AuthSession;
    service.current.failNext('/auth/logout', { status: 500, raw: 'x' });
    await controller.signOutCloud();
    expect(service.current.requestsTo('/auth/logout').map((r) => r.body)).toEqual([{ refreshToken: session.refreshToken }]);
    expect(host.credentials.entries.has(SESSION_CREDENTIAL)).toBe(false);
    expect(controller.getState()).toMatchObject({ account: null, authError: null });
    expect(host.prefs.values.get('account')).toBeNull();
    expect(controller.openedForTest()).toBe('local');
    expect(controller.hasSession()).toBe(false);
  });

  it("onboarding's cloud card asks for a sign-in only without a session", async () => {
    const { controller } = await signedIn('cloud@example.test');
    controller.navigate({ name: 'onboarding', step: 2 });
    await finishOnboarding(controller, 'cloud');
    expect(controller.getState().route).toEqual(LIST_ROUTE);
    await controller.signOutCloud();
    await finishOnboarding(controller, 'cloud');
    expect(controller.getState().route).toEqual({ name: 'signin' });
  });

  it('an unreadable credential store at boot means signed out, with the account kept', async () => {
    const credentials = new MemoryCredentials();
    credentials.down = true;
    const { controller } = await rig({ credentials, prefs: { account: { email: 'kept@example.test', marketingOptIn: false, analyticsOptIn: false } } });
    expect(controller.hasSession()).toBe(false);
    expect(controller.getState().account?.email).toBe('kept@example.test');
  });
});
