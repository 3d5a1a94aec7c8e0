// A stand-in for the maker's service on 127.0.0.1 over https (a test certificate), for the page's
// tests and the real app's: sign-in by letter and in the browser, the identity, token renewal,
// sign-out, consents, usage events and feedback reports, with a store per user. No dependency beyond Node.
//
// Switches (service.switches, changed at any time): `delayMs` before every answer; `methods` (the
// browser sign-ins offered); `letterPauseMs` (a second letter to the same address within it is
// refused with 429); `letterLifetimeMs`; `accessLifetimeS` (the tokens' lifetime); `mailFails` (a
// letter request answers "mail_failed"); `browserUser` (who signs in on the browser pages) and
// `browserError` (the browser pages end in a link with this error instead).
// service.failNext(path, answer, times) answers the next requests of a path (below "/api/v1") with
// {status, body} (a JSON body), {status, raw} (a body as it is, e.g. not JSON) or {delayMs}.
// service.route(method, path, handler) adds an endpoint: handler({ service, req, url, body, bytes, user })
// answers {status, body} or {status, raw, type}, with `headers` of its own; more of the service's
// interface goes in this way. A path ending in "/*" takes every path below it.
import { createServer } from 'node:https';
import { request as httpsRequest } from 'node:https';
import { randomBytes } from 'node:crypto';
import { makeTestCertificate } from './test-certificate.mjs';

const API = '/api/v1';

const token = (prefix) => `${prefix}-${randomBytes(16).toString('hex')}`;
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const error = (status, code) => ({ status, body: { error: { code } } });

function html(title, link) {
  const escaped = link.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
  return {
    status: 200,
    type: 'text/html; charset=utf-8',
    raw: `<!doctype html><meta charset="utf-8"><title>${title}</title><p>${title}</p><a id="continue" href="${escaped}">Вернуться в приложение</a>`,
  };
}

export class MakerService {
  constructor(tls) {
    this.tls = tls;
    this.switches = {
      delayMs: 0,
      methods: { yandex: true, tovelo: false },
      letterPauseMs: 60_000,
      letterLifetimeMs: 15 * 60_000,
      accessLifetimeS: 3600,
      mailFails: false,
      browserUser: 'browser@example.test',
      browserError: null,
    };
    /** email → {id, email, marketingOptIn, analyticsOptIn, events} */
    this.users = new Map();
    /** Every letter sent: {email, deviceId, token, link, appLink, sentAt, used} */
    this.letters = [];
    /** access token → {email, deviceId, expiresAt}; refresh token → {email, deviceId} */
    this.access = new Map();
    this.refreshTokens = new Map();
    /** Every request: {method, path, query, headers, body} */
    this.requests = [];
    /** Every feedback report taken, in order */
    this.feedback = [];
    this.failures = new Map();
    this.routes = new Map();
    this.installRoutes();
  }

  /** The API base address, as the app's `cloudBaseUrl`. */
  get baseUrl() {
    return `${this.origin}${API}`;
  }

  async start() {
    this.server = createServer({ cert: this.tls.cert, key: this.tls.key }, (req, res) => void this.serve(req, res));
    await new Promise((done) => this.server.listen(0, '127.0.0.1', done));
    this.origin = `https://127.0.0.1:${this.server.address().port}`;
    return this;
  }

  stop() {
    return new Promise((done) => {
      this.server.closeAllConnections?.();
      this.server.close(() => done());
    });
  }

  route(method, path, handler) {
    this.routes.set(`${method} ${path}`, handler);
  }

  /** The handler of the longest "/*" route the path falls under. */
  prefixRoute(method, path) {
    let best = null;
    for (const [key, handler] of this.routes) {
      if (!key.endsWith('/*') || !key.startsWith(`${method} `)) continue;
      const prefix = key.slice(method.length + 1, -1);
      if (path.startsWith(prefix) && (best === null || prefix.length > best.prefix.length)) best = { prefix, handler };
    }
    return best?.handler;
  }

  failNext(path, answer, times = 1) {
    this.failures.set(path, { answer, times });
  }

  /** The requests of one path, in order. */
  requestsTo(path) {
    return this.requests.filter((r) => r.path === path);
  }

  user(email) {
    const key = email.trim().toLowerCase();
    if (!this.users.has(key)) {
      this.users.set(key, { id: `u-${this.users.size + 1}`, email: key, marketingOptIn: false, analyticsOptIn: false, events: [] });
    }
    return this.users.get(key);
  }

  lastLetter(email) {
    const key = email.trim().toLowerCase();
    return [...this.letters].reverse().find((letter) => letter.email === key) ?? null;
  }

  /** A fresh pair of tokens for the user on the device, as the token answer gives them. */
  issue(user, deviceId) {
    const accessToken = token('at');
    const refreshToken = token('rt');
    this.access.set(accessToken, { email: user.email, deviceId, expiresAt: Date.now() + this.switches.accessLifetimeS * 1000 });
    this.refreshTokens.set(refreshToken, { email: user.email, deviceId });
    return {
      accessToken,
      refreshToken,
      expiresIn: this.switches.accessLifetimeS,
      user: { id: user.id, email: user.email, analyticsOptIn: user.analyticsOptIn },
      device: { id: deviceId },
    };
  }

  /** Makes an access token no longer accepted (as if the service had revoked or expired it). */
  expire(accessToken) {
    const entry = this.access.get(accessToken);
    if (entry) entry.expiresAt = 0;
  }

  bearer(req) {
    const header = req.headers.authorization ?? '';
    const entry = header.startsWith('Bearer ') ? this.access.get(header.slice(7)) : undefined;
    if (!entry || entry.expiresAt <= Date.now()) return null;
    return this.user(entry.email);
  }

  installRoutes() {
    this.route('POST', '/auth/magic-link', ({ body }) => {
      const email = typeof body?.email === 'string' ? body.email.trim().toLowerCase() : '';
      if (!email.includes('@') || typeof body.deviceId !== 'string') return error(400, 'invalid_request');
      if (this.switches.mailFails) return error(502, 'mail_failed');
      const last = this.lastLetter(email);
      if (last && Date.now() - last.sentAt < this.switches.letterPauseMs) return error(429, 'too_many_attempts');
      const user = this.user(email);
      if (body.marketingOptIn === true) user.marketingOptIn = true;
      const t = token('ml');
      this.letters.push({
        email,
        deviceId: body.deviceId,
        nonce: body.nonce,
        token: t,
        link: `${this.baseUrl}/auth/magic-link/callback?token=${t}`,
        appLink: `pernoka://auth?token=${t}`,
        sentAt: Date.now(),
        used: false,
      });
      return { status: 200, body: { ok: true } };
    });

    this.route('GET', '/auth/magic-link/callback', ({ url, req }) => {
      const t = url.searchParams.get('token') ?? '';
      const letter = this.letters.find((l) => l.token === t);
      if (url.searchParams.get('format') !== 'json') {
        // The letter's own link, opened in a browser: a page that hands the token to the app.
        return html('Вход в ПЕРНОКА', `pernoka://auth?token=${encodeURIComponent(t)}`);
      }
      if (!letter) return error(400, 'magic_link_invalid');
      if (letter.used) return error(410, 'magic_link_used');
      if (Date.now() - letter.sentAt > this.switches.letterLifetimeMs) return error(410, 'magic_link_expired');
      const device = url.searchParams.get('device_id') ?? req.headers['x-device-id'];
      if (device !== letter.deviceId) return error(410, 'magic_link_other_device');
      letter.used = true;
      return { status: 200, body: this.issue(this.user(letter.email), letter.deviceId) };
    });

    const browserPage = (kind) => ({ url }) => {
      const nonce = url.searchParams.get('nonce') ?? '';
      const device = url.searchParams.get('device_id') ?? '';
      if (this.switches.browserError) {
        return html('Вход не удался', `pernoka://auth?error=${encodeURIComponent(this.switches.browserError)}&nonce=${nonce}`);
      }
      const user = this.user(this.switches.browserUser);
      if (url.searchParams.get('marketing') === '1') user.marketingOptIn = true;
      const answer = this.issue(user, device);
      const query = new URLSearchParams({
        access_token: answer.accessToken,
        refresh_token: answer.refreshToken,
        expires_in: String(answer.expiresIn),
        nonce,
      });
      return html(`Вход через ${kind}`, `pernoka://auth?${query}`);
    };
    this.route('GET', '/auth/yandex', browserPage('Яндекс ID'));
    this.route('GET', '/auth/tovelo', browserPage('ТОВЕЛО'));

    this.route('GET', '/auth/methods', () => ({ status: 200, body: this.switches.methods }));

    this.route('GET', '/auth/me', ({ req, user }) => {
      if (!user) return error(401, 'session_expired');
      const entry = this.access.get(req.headers.authorization.slice(7));
      return {
        status: 200,
        body: { id: user.id, email: user.email, device: { id: entry.deviceId }, marketingOptIn: user.marketingOptIn, analyticsOptIn: user.analyticsOptIn },
      };
    });

    this.route('POST', '/auth/refresh', ({ body }) => {
      const entry = this.refreshTokens.get(body?.refreshToken);
      if (!entry) return error(401, 'session_expired');
      // Each renewal spends the refresh token it was given.
      this.refreshTokens.delete(body.refreshToken);
      return { status: 200, body: this.issue(this.user(entry.email), entry.deviceId) };
    });

    this.route('POST', '/auth/logout', ({ body }) => {
      this.refreshTokens.delete(body?.refreshToken);
      return { status: 204 };
    });

    for (const [path, field] of [
      ['/auth/marketing-consent', 'marketingOptIn'],
      ['/auth/analytics-consent', 'analyticsOptIn'],
    ]) {
      this.route('POST', path, ({ body, user }) => {
        if (!user) return error(401, 'session_expired');
        if (typeof body?.optIn !== 'boolean') return error(400, 'invalid_request');
        user[field] = body.optIn;
        return { status: 200, body: { [field]: user[field] } };
      });
    }

    // Feedback reports need no sign-in; each one taken is kept in `feedback`.
    this.route('POST', '/feedback', ({ body }) => {
      if (typeof body?.id !== 'string' || typeof body?.text !== 'string') return error(400, 'invalid_request');
      this.feedback.push(body);
      return { status: 201, body: { id: body.id } };
    });

    this.route('POST', '/analytics/events', ({ body, user }) => {
      if (!user) return error(401, 'session_expired');
      if (!Array.isArray(body?.events)) return error(400, 'invalid_request');
      user.events.push(...body.events);
      return { status: 202, body: { accepted: body.events.length } };
    });
  }

  async serve(req, res) {
    const chunks = [];
    for await (const chunk of req) chunks.push(chunk);
    const text = Buffer.concat(chunks).toString('utf8');
    const url = new URL(req.url, this.origin);
    const cors = {
      'access-control-allow-origin': req.headers.origin ?? '*',
      'access-control-allow-headers': 'content-type, authorization, x-device-id, if-match',
      'access-control-expose-headers': 'etag',
      'access-control-allow-methods': 'GET, POST, PUT, DELETE, OPTIONS',
      'access-control-max-age': '600',
      vary: 'Origin',
    };
    if (req.method === 'OPTIONS') {
      res.writeHead(204, cors).end();
      return;
    }
    const path = url.pathname.startsWith(API) ? url.pathname.slice(API.length) : url.pathname;
    let body;
    try {
      body = text === '' ? undefined : JSON.parse(text);
    } catch {
      body = undefined;
    }
    this.requests.push({ method: req.method, path, query: Object.fromEntries(url.searchParams), headers: { ...req.headers }, body });
    if (this.switches.delayMs > 0) await sleep(this.switches.delayMs);

    let answer;
    const failure = this.failures.get(path);
    if (failure && failure.times > 0) {
      failure.times -= 1;
      if (failure.times === 0) this.failures.delete(path);
      if (failure.answer.delayMs) await sleep(failure.answer.delayMs);
      if (failure.answer.status !== undefined) answer = failure.answer;
    }
    if (!answer) {
      const handler = this.routes.get(`${req.method} ${path}`) ?? this.prefixRoute(req.method, path);
      const bytes = Buffer.concat(chunks);
      answer = handler ? handler({ service: this, req, url, body, bytes, user: this.bearer(req) }) : error(404, 'not_found');
    }
    if (answer.raw !== undefined) {
      res.writeHead(answer.status, { ...cors, 'content-type': answer.type ?? 'text/plain; charset=utf-8', ...answer.headers }).end(answer.raw);
    } else if (answer.body !== undefined) {
      res.writeHead(answer.status, { ...cors, 'content-type': 'application/json', ...answer.headers }).end(JSON.stringify(answer.body));
    } else {
      res.writeHead(answer.status, { ...cors, ...answer.headers }).end();
    }
  }

  /**
   * A fetch for Node that trusts only this service's certificate: the tests' network function for
   * the account client, and the forwarder of the browser tests.
   */
  fetch = (input, init = {}) =>
    new Promise((resolve, reject) => {
      const url = new URL(String(input));
      const headers = { ...(init.headers ?? {}) };
      const req = httpsRequest(url, { method: init.method ?? 'GET', headers, ca: this.tls.cert }, (res) => {
        const chunks = [];
        res.on('data', (chunk) => chunks.push(chunk));
        res.on('end', () => {
          const status = res.statusCode ?? 0;
          const bodyless = status === 204 || status === 304;
          const answerHeaders = new Headers();
          for (const [name, value] of Object.entries(res.headers)) {
            if (value !== undefined) answerHeaders.set(name, Array.isArray(value) ? value.join(', ') : value);
          }
          resolve(new Response(bodyless ? null : Buffer.concat(chunks), { status, headers: answerHeaders }));
        });
        res.on('error', reject);
      });
      req.on('error', () => reject(new TypeError('fetch failed')));
      if (init.body !== undefined && init.body !== null) req.write(init.body);
      req.end();
    });
}

/** Starts a stand-in with its own fresh certificate (or the one given). */
export async function startMakerService({ tls = makeTestCertificate(), switches = {} } = {}) {
  const service = new MakerService(tls);
  Object.assign(service.switches, switches);
  return service.start();
}
