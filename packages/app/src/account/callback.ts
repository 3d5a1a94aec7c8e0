/**
 * Sign-in links of the app's scheme read as callbacks. The parameters come from the query and from
 * the query part of the fragment (the query wins); the scheme and host are not looked at.
 */
import type { AuthCallback } from '../boot/host-types';

/** The fragment's query part, or null when the fragment has none (it is empty or a path). */
function fragmentQuery(hash: string): string | null {
  const rest = hash.startsWith('#') ? hash.slice(1) : hash;
  if (rest === '') return null;
  const mark = rest.indexOf('?');
  if (mark >= 0) return rest.slice(mark + 1);
  if (rest.startsWith('/') || !rest.includes('=')) return null;
  return rest;
}

/** First value of each name: the query's, then the fragment's for names the query lacks. */
function parametersOf(url: URL): Map<string, string> {
  const found = new Map<string, string>();
  const add = (params: URLSearchParams) => {
    for (const [name, value] of params) if (!found.has(name)) found.set(name, value);
  };
  add(url.searchParams);
  const fragment = fragmentQuery(url.hash);
  if (fragment !== null) add(new URLSearchParams(fragment));
  return found;
}

/** A sign-in callback from a link; null for a text that is no URL or carries no deciding parameter. */
export function parseAuthCallback(text: string): AuthCallback | null {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  const params = parametersOf(url);
  const field = (name: string) => {
    const value = params.get(name);
    return value === undefined || value === '' ? null : value;
  };
  const callback: AuthCallback = {
    error: field('error'),
    magicToken: field('token'),
    accessToken: field('access_token'),
    refreshToken: field('refresh_token'),
    expiresIn: null,
    nonce: field('nonce'),
  };
  if (callback.error === null && callback.magicToken === null && callback.accessToken === null && callback.refreshToken === null) {
    return null;
  }
  const seconds = Number(params.get('expires_in') || 0);
  if (Number.isFinite(seconds) && seconds > 0) callback.expiresIn = seconds;
  return callback;
}
