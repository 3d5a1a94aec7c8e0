export { AccountClient, type AccountClientOptions, type AccountHost, type LoginMethods } from './client';
export { AuthError, authErrorCode, codeOf, type AuthErrorCode } from './auth-error';
export { parseAuthCallback } from './callback';
export {
  NONCE_LIFETIME_MS,
  SESSION_CREDENTIAL,
  accountPrefKeys,
  isDeviceId,
  readSession,
  type AuthSession,
  type PendingNonce,
} from './records';
