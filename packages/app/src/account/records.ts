/** The account's stored records: the session, the device identifier and the pending sign-in nonce. */

/** The signed-in session; it lives only in the protected credential storage. */
export interface AuthSession {
  accessToken: string;
  /** Empty when the service gave none: then the session cannot be refreshed. */
  refreshToken: string;
  /** Milliseconds since 1970 at which the access token expires. */
  expiresAt: number;
  userId: string;
  /** The account's identity in the app; empty until the service names it. */
  email: string;
  /** The device identifier the service bound the session to. */
  deviceId: string;
  marketingOptIn?: boolean;
  analyticsOptIn?: boolean;
}

/** The nonce of the sign-in started last on this device. */
export interface PendingNonce {
  value: string;
  expiresAt: number;
}

/** The credential entry of the session. */
export const SESSION_CREDENTIAL = 'auth.session';

export const accountPrefKeys = {
  deviceId: 'auth.deviceId',
  pendingNonce: 'auth.pendingNonce',
} as const;

/** A pending nonce is good for 20 minutes after the sign-in started. */
export const NONCE_LIFETIME_MS = 1_200_000;
/** Without this much time left the access token is renewed before use. */
export const TOKEN_MARGIN_MS = 30_000;
/** The terms version a sign-in accepts. */
export const TERMS_VERSION = '0.9';

const DEVICE_ID = /^[A-Za-z0-9_.:-]{8,128}$/;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null && !Array.isArray(value);
const textOr = (value: unknown, fallback = ''): string => (typeof value === 'string' ? value : fallback);

/** A stored session, or null unless it is an object with text `accessToken` and `deviceId`. */
export function readSession(value: unknown): AuthSession | null {
  if (!isRecord(value) || typeof value.accessToken !== 'string' || typeof value.deviceId !== 'string') return null;
  const session: AuthSession = {
    accessToken: value.accessToken,
    refreshToken: textOr(value.refreshToken),
    expiresAt: typeof value.expiresAt === 'number' && Number.isFinite(value.expiresAt) ? value.expiresAt : 0,
    userId: textOr(value.userId),
    email: textOr(value.email),
    deviceId: value.deviceId,
  };
  if (typeof value.marketingOptIn === 'boolean') session.marketingOptIn = value.marketingOptIn;
  if (typeof value.analyticsOptIn === 'boolean') session.analyticsOptIn = value.analyticsOptIn;
  return session;
}

export function isDeviceId(value: unknown): value is string {
  return typeof value === 'string' && DEVICE_ID.test(value);
}

export function readPendingNonce(value: unknown): PendingNonce | null {
  if (!isRecord(value) || typeof value.value !== 'string' || typeof value.expiresAt !== 'number') return null;
  return { value: value.value, expiresAt: value.expiresAt };
}

/** Lower-case hexadecimal digits of `bytes` random bytes from the platform's cryptographic source. */
export function randomHex(bytes = 16): string {
  const data = crypto.getRandomValues(new Uint8Array(bytes));
  return Array.from(data, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

/** The session's fields as the token answer of a letter exchange or a refresh gives them. */
export function sessionFromAnswer(answer: unknown, deviceId: string, now: number): AuthSession | null {
  if (!isRecord(answer) || typeof answer.accessToken !== 'string' || answer.accessToken === '') return null;
  const user = isRecord(answer.user) ? answer.user : {};
  const device = isRecord(answer.device) ? answer.device : {};
  const seconds = typeof answer.expiresIn === 'number' && Number.isFinite(answer.expiresIn) ? answer.expiresIn : 0;
  return {
    accessToken: answer.accessToken,
    refreshToken: textOr(answer.refreshToken),
    expiresAt: now + Math.max(seconds, 0) * 1000,
    userId: textOr(user.id),
    email: textOr(user.email),
    deviceId: textOr(device.id, deviceId) || deviceId,
    analyticsOptIn: user.analyticsOptIn === true,
  };
}

/** The session completed with the identity answer of "/auth/me". */
export function sessionWithIdentity(session: AuthSession, answer: unknown): AuthSession {
  if (!isRecord(answer)) return session;
  const device = isRecord(answer.device) ? answer.device : {};
  return {
    ...session,
    userId: typeof answer.id === 'string' ? answer.id : session.userId,
    email: typeof answer.email === 'string' ? answer.email : session.email,
    deviceId: typeof device.id === 'string' && device.id !== '' ? device.id : session.deviceId,
    marketingOptIn: answer.marketingOptIn === true,
    analyticsOptIn: answer.analyticsOptIn === true,
  };
}
