import { describe, expect, it } from 'vitest';
import { parseAuthCallback } from '../../src/account';

const none = { error: null, magicToken: null, accessToken: null, refreshToken: null, expiresIn: null, nonce: null };

describe('parseAuthCallback', () => {
  it.each([
    ['a letter token in the query', 'pernoka://auth?token=a', { magicToken: 'a' }],
    ['the query wins over the fragment', 'pernoka://auth?token=a#token=b', { magicToken: 'a' }],
    ['a token only in the fragment', 'pernoka://auth#token=b', { magicToken: 'b' }],
    ['a fragment path followed by a query', 'pernoka://auth#/done?token=c', { magicToken: 'c' }],
    ['fragment names the query lacks are added', 'pernoka://auth?access_token=x#nonce=n&access_token=y', { accessToken: 'x', nonce: 'n' }],
    ['the first of repeated names counts', 'pernoka://auth?token=one&token=two', { magicToken: 'one' }],
    ['form decoding: "+" is a blank, escapes decoded', 'pernoka://auth?error=oauth+denied%21', { error: 'oauth denied!' }],
    [
      'a direct token with all its parameters',
      'pernoka://auth?access_token=at&refresh_token=rt&expires_in=3600&nonce=abc',
      { accessToken: 'at', refreshToken: 'rt', expiresIn: 3600, nonce: 'abc' },
    ],
    ['only a refresh token is a callback (it fails later)', 'pernoka://auth?refresh_token=rt', { refreshToken: 'rt' }],
    ['an upper-case scheme and another host are not looked at', 'PERNOKA://elsewhere?token=t', { magicToken: 't' }],
    ['expires_in of 0 is left out', 'pernoka://auth?access_token=a&expires_in=0', { accessToken: 'a' }],
    ['a negative expires_in is left out', 'pernoka://auth?access_token=a&expires_in=-5', { accessToken: 'a' }],
    ['an expires_in that is no number is left out', 'pernoka://auth?access_token=a&expires_in=soon', { accessToken: 'a' }],
    ['empty values count as absent', 'pernoka://auth?token=&error=x&nonce=', { error: 'x' }],
  ])('%s', (_name, link, fields) => {
    expect(parseAuthCallback(link)).toEqual({ ...none, ...fields });
  });

  it.each([
    ['a text that is no URL', 'not a link'],
    ['a link with only a nonce', 'pernoka://auth?nonce=n'],
    ['a fragment that is only a path', 'pernoka://auth#/token=c'],
    ['a fragment without "="', 'pernoka://auth#token'],
    ['no parameters at all', 'pernoka://auth'],
    ['deciding parameters present but empty', 'pernoka://auth?token=&access_token=&refresh_token=&error='],
  ])('refuses %s', (_name, link) => {
    expect(parseAuthCallback(link)).toBeNull();
  });
});
