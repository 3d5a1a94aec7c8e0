/** Putting the fake host behind the page's bridge. */
import type { BridgeRequest } from '../../src/host/bridge';
import type { FakeHost } from './fake-host';

/**
 * Behind `fetch`, as the web view carries commands to the real host: every POST to the bridge
 * origin goes to the fake host; anything else goes to the real `fetch`. Answers a function that
 * puts the real `fetch` back.
 */
export function installFetchShim(host: FakeHost, target: typeof globalThis = globalThis): () => void {
  const realFetch = target.fetch.bind(target);
  const origin = 'ipc://localhost/';
  target.fetch = async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const url = typeof input === 'string' ? input : input instanceof URL ? input.href : input.url;
    if (!url.startsWith(origin)) return realFetch(input, init);
    const command = decodeURIComponent(url.slice(origin.length));
    const headers: Record<string, string> = {};
    new Headers(init?.headers).forEach((value, key) => {
      headers[key] = value;
    });
    const body = init?.body;
    const request: BridgeRequest = {
      headers,
      body: typeof body === 'string' ? body : body instanceof Uint8Array ? body : new Uint8Array(await new Response(body ?? null).arrayBuffer()),
    };
    const answer = await host.handle(command, request);
    return new Response(answer.body as BodyInit, { status: answer.status, headers: { 'content-type': answer.contentType } });
  };
  return () => {
    target.fetch = realFetch;
  };
}
