/** Sign-in failures as the account client reports them, and the service's codes mapped onto them. */

export type AuthErrorCode = 'too_soon' | 'link_dead' | 'declined' | 'mail_failed' | 'server' | 'unreachable';

/**
 * A refusal of the maker's service, or no answer at all. The message names only the code: link
 * texts and tokens never go into an error.
 */
export class AuthError extends Error {
  readonly code: AuthErrorCode;

  constructor(code: AuthErrorCode) {
    super(`sign-in failed: ${code}`);
    this.name = 'AuthError';
    this.code = code;
  }
}

/** The service's error code of a refusal as an `AuthError` code. */
export function authErrorCode(code: unknown): AuthErrorCode {
  const text = typeof code === 'string' ? code : '';
  if (text.startsWith('magic_link') || text === 'session_expired') return 'link_dead';
  if (text.startsWith('oauth') || text.startsWith('yandex')) return 'declined';
  if (text === 'too_many_attempts') return 'too_soon';
  if (text === 'mail_failed') return 'mail_failed';
  return 'server';
}

/** The code of any failure: an `AuthError`'s own, "server" for everything else. */
export function codeOf(error: unknown): AuthErrorCode {
  return error instanceof AuthError ? error.code : 'server';
}
