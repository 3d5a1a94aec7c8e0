// Credentials in the real app: a real gnome-keyring on this test's own session bus (its login
// keyring made and unlocked with a test password; an empty one makes no keyring) holds what secret_set stores; names outside the allow-list are refused.
import { execFileSync } from 'node:child_process';
import { App, startKeyring } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

test('credentials round-trip through the desktop keyring and stay out of the preference file', async () => {
  const keyring = startKeyring();
  const app = await App.launch();
  try {
    const session = JSON.stringify({ accessToken: 'access-123', refreshToken: 'refresh-456', deviceId: 'dev-1' });
    assertEqual(await app.invoke('secret_get', { name: 'auth.session' }), { value: null }, 'nothing stored yet');
    assertEqual(await app.invoke('secret_set', { name: 'auth.session', value: session }), { value: null });
    assertEqual(await app.invoke('secret_set', { name: 'sync.yandexToken', value: 'y0_token' }), { value: null });
    assertEqual(await app.invoke('secret_get', { name: 'auth.session' }), { value: session });
    assertEqual(await app.invoke('secret_get', { name: 'sync.yandexToken' }), { value: 'y0_token' });
    // A value with a NUL in it is kept whole, not cut at the NUL.
    assertEqual(await app.invoke('secret_set', { name: 'sync.yandexToken', value: 'before\u0000after' }), { value: null });
    assertEqual(await app.invoke('secret_get', { name: 'sync.yandexToken' }), { value: 'before\u0000after' });
    assertEqual(await app.invoke('secret_set', { name: 'sync.yandexToken', value: 'y0_token' }), { value: null });
    // The values live in the keyring, not in any file of the app.
    const grep = (() => {
      try {
        return execFileSync('grep', ['-rl', 'refresh-456', app.home.dir], { encoding: 'utf8' });
      } catch {
        return '';
      }
    })();
    assertEqual(grep, '', 'a file of the app holds the token');
    assertEqual(await app.invoke('secret_delete', { name: 'sync.yandexToken' }), { value: null });
    assertEqual(await app.invoke('secret_get', { name: 'sync.yandexToken' }), { value: null });
    assertEqual(await app.invoke('secret_delete', { name: 'sync.yandexToken' }), { value: null }, 'deleting twice');
    const refused = await app.invoke('secret_get', { name: 'ru.tovlo.pernoka.vault' });
    assertEqual(refused.error, 'недопустимое имя секрета: ru.tovlo.pernoka.vault');
    const wrong = await app.invoke('secret_set', { name: 'auth.session', value: 5 });
    assert(/`value`/.test(wrong.error) && /secret_set/.test(wrong.error), `argument error: ${wrong.error}`);
    assertEqual(await app.invoke('hello_available'), { value: true }, 'Hello over the keyring');
    // Nothing enrolled: no confirmation is asked and nothing is answered.
    assertEqual(await app.invoke('hello_unlock', { keyId: 'vault' }), { value: null }, 'unlock without enrolment');
    assertEqual(await app.invoke('hello_remove', { keyId: 'vault' }), { value: null }, 'remove without enrolment');
  } finally {
    await app.close();
  }
  // A second run of the app finds the session again.
  const again = await App.launch();
  try {
    const got = await again.invoke('secret_get', { name: 'auth.session' });
    assert(got.value && JSON.parse(got.value).accessToken === 'access-123', `after a restart: ${JSON.stringify(got)}`);
    await again.invoke('secret_delete', { name: 'auth.session' });
  } finally {
    await again.close();
    keyring.stop();
  }
});
