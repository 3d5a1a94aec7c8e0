/**
 * The web view's CORS allow-list: the page's origin reads the answers of the WebDAV servers the user
 * names without those servers answering CORS. The host command `cors_allow_origins` replaces the
 * list (an empty one clears it) and accepts "https://host" or "https://host:port" only.
 */
import { invoke } from './bridge';

/** The origin of a server address ("https://dav.example.com:8443/remote/vault" → "https://dav.example.com:8443"). */
export function serverOrigin(address: string): string {
  return new URL(address).origin;
}

/** Sets the allow-list to these servers' origins; answers the patterns the web view now holds. */
export async function allowServerOrigins(addresses: readonly string[]): Promise<string[]> {
  const origins = [...new Set(addresses.map(serverOrigin))];
  return invoke<string[]>('cors_allow_origins', { origins });
}
