// The baseline's local server on 127.0.0.1: the built page (dist/) with the browser probe inlined
// into index.html, plus the probe's endpoints:
//   POST /__bench/echo         answers its body with its content type (the round-trip baseline)
//   POST /__bench/ipc/<name>   stands in for the host's bridge: shell_ready is timed and answers
//                              null, any other command answers the host's "unavailable" error
//   POST /__bench/report?phase=paint|result   the probe's figures
//   GET  /__bench/go           held open until the bench asks for the round trips; answers
//                              {calls}, 0 when the launch ends without them
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.ttf': 'font/ttf',
  '.wasm': 'application/wasm',
};

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

function deferred() {
  let resolve;
  const promise = new Promise((r) => (resolve = r));
  return { promise, resolve };
}

// One launch of the browser: what its page reports, and when.
class Run {
  constructor() {
    this.paint = deferred();
    this.result = deferred();
    this.shellReady = deferred();
    this.go = deferred();
  }

  // Lets the held /__bench/go answer: the page then runs `calls` round trips per size.
  startRoundTrips(calls) {
    this.go.resolve(calls);
  }
}

export async function startServer({ distDir, probeScript }) {
  const indexHtml = await readFile(join(distDir, 'index.html'), 'utf8');
  // The probe runs before the page's module script, so the bridge's fetch finds it in place.
  const page = indexHtml.replace('<head>', `<head>\n    <script>${probeScript}</script>`);
  if (page === indexHtml) throw new Error('dist/index.html has no <head>');
  let run = new Run();

  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const send = (status, type, body) => {
      res.writeHead(status, { 'content-type': type, 'cache-control': 'no-store' });
      res.end(body);
    };
    try {
      if (url.pathname === '/__bench/echo') {
        const body = await readBody(req);
        return send(200, req.headers['content-type'] ?? 'application/octet-stream', body);
      }
      if (url.pathname.startsWith('/__bench/ipc/')) {
        await readBody(req);
        const command = decodeURIComponent(url.pathname.slice('/__bench/ipc/'.length));
        if (command === 'shell_ready') {
          run.shellReady.resolve(Date.now());
          return send(200, 'application/json', 'null');
        }
        return send(400, 'application/json', JSON.stringify(`команда ${command} недоступна в этой сборке`));
      }
      if (url.pathname === '/__bench/report') {
        const value = JSON.parse((await readBody(req)).toString('utf8'));
        (url.searchParams.get('phase') === 'result' ? run.result : run.paint).resolve(value);
        return send(200, 'application/json', 'null');
      }
      if (url.pathname === '/__bench/go') {
        const calls = await run.go.promise;
        return send(200, 'application/json', JSON.stringify({ calls }));
      }
      if (url.pathname === '/' || url.pathname === '/index.html') return send(200, TYPES['.html'], page);
      const file = normalize(join(distDir, decodeURIComponent(url.pathname)));
      if (!file.startsWith(normalize(distDir) + sep)) return send(404, 'text/plain', 'not found');
      const body = await readFile(file).catch(() => null);
      if (!body) return send(404, 'text/plain', 'not found');
      return send(200, TYPES[extname(file)] ?? 'application/octet-stream', body);
    } catch (err) {
      return send(500, 'text/plain', String(err));
    }
  });
  server.keepAliveTimeout = 60_000;
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    // A fresh run for the next launch.
    nextRun() {
      run.go.resolve(0);
      run = new Run();
      return run;
    },
    close() {
      run.go.resolve(0);
      server.closeAllConnections?.();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}
