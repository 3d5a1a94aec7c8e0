// Sign-in in the real app against the stand-in maker's service over https (a certificate only the
// test executable trusts): a letter asked for from the page, its link handed over by a second
// launch of the program, the sign-in completed and the session kept in the desktop keyring, never
// in a file or the output; a link nobody asked for is refused; a restart finds the session again.
import { execFileSync } from 'node:child_process';
import { startMakerService } from '../lib/maker-service.mjs';
import { makeTestCertificate } from '../lib/test-certificate.mjs';
import { startKeyring } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';
import { launch, secondLaunch } from './periphery-helpers.mjs';

const EMAIL = 'real@example.test';
const EXPIRED = 'Ссылка больше не действует. Прислать новую?';

/** Files below `dir` that hold `text`. */
function filesHolding(dir, text) {
  try {
    return execFileSync('grep', ['-rlF', text, dir], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
}

const booted = () => {
  const debug = window.__pernokaDebug;
  return !!debug && !debug.controller.getState().booting;
};

test('a second launch carrying the letter link completes the pending sign-in; a link nobody asked for is refused', async () => {
  const keyring = startKeyring();
  const cert = makeTestCertificate();
  const service = await startMakerService({ tls: cert });
  const env = { PERNOKA_TEST_TLS_CERT: cert.certFile };
  let app = null;
  try {
    app = await launch({ env });
    await app.waitFor(booted, 20_000);
    // Only the automation handle reaches the controller: the test points it at the stand-in.
    await app.run((base) => {
      window.__pernokaDebug.controller.host.cloudBaseUrl = base;
    }, service.baseUrl);

    const sent = await app.runAsync(async (email) => {
      const controller = window.__pernokaDebug.controller;
      controller.beginSignIn({ name: 'list' });
      return controller.sendMagicLink(email, { marketing: false });
    }, EMAIL);
    assertEqual(sent, { value: 'sent' }, 'the letter request went out over https');
    const letter = service.lastLetter(EMAIL);
    assert(letter !== null, 'the stand-in has the letter');

    const second = await secondLaunch([letter.appLink]);
    assertEqual(second.code, 0, `second launch exit code (output: ${second.output})`);
    await app.waitFor(() => window.__pernokaDebug.controller.getState().account?.email === 'real@example.test', 20_000);
    const state = await app.run(() => {
      const s = window.__pernokaDebug.controller.getState();
      return { authError: s.authError, authBusy: s.authBusy, session: window.__pernokaDebug.controller.hasSession(), route: s.route };
    });
    assertEqual(state, { authError: null, authBusy: false, session: true, route: { name: 'onboarding', step: 2 } }, 'signed in; the new owner picks a folder');
    assertEqual(service.requestsTo('/auth/magic-link/callback').length, 1, 'one exchange of the token');

    const stored = await app.invoke('secret_get', { name: 'auth.session' });
    const session = JSON.parse(stored.value);
    assertEqual(session.email, EMAIL, 'the session is in the keyring');
    assertEqual(filesHolding(app.home.dir, session.accessToken), '', 'no file of the app holds the access token');
    assertEqual(filesHolding(app.home.dir, letter.token), '', 'no file of the app holds the letter token');
    assert(!app.output.includes(letter.token) && !second.output.includes(letter.token), 'the link never reaches the output');

    // A link a web page could open, with no sign-in pending: refused without asking the service.
    const planted = await secondLaunch(['pernoka://auth?token=ml-planted-by-a-page']);
    assertEqual(planted.code, 0, 'the second launch hands the link over');
    await app.waitFor(() => window.__pernokaDebug.controller.getState().authError !== null, 20_000);
    const refused = await app.run(() => {
      const s = window.__pernokaDebug.controller.getState();
      return { error: s.authError, route: s.route.name, email: s.account?.email };
    });
    assertEqual(refused, { error: EXPIRED, route: 'signin', email: EMAIL }, 'the planted link is refused; the account stays');
    assertEqual(service.requestsTo('/auth/magic-link/callback').length, 1, 'the service was not asked about the planted link');
  } finally {
    if (app) await app.close();
  }

  // A restart reads the session back from the keyring.
  let again = null;
  try {
    again = await launch({ env });
    await again.waitFor(booted, 20_000);
    const restored = await again.run(() => ({
      session: window.__pernokaDebug.controller.hasSession(),
      email: window.__pernokaDebug.controller.getState().account?.email,
    }));
    assertEqual(restored, { session: true, email: EMAIL }, 'the session survives a restart');
    await again.invoke('secret_delete', { name: 'auth.session' });
  } finally {
    if (again) await again.close();
    await service.stop();
    cert.remove();
    keyring.stop();
  }
});
