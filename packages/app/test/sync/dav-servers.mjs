/**
 * Real WebDAV servers for tests: Apache httpd with mod_dav and nginx with its DAV modules, each
 * started on 127.0.0.1 with a temporary configuration, document root and Basic auth, and stopped
 * by the test that started it.
 */
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const DAV_USER = 'тест';
export const DAV_PASSWORD = 'пароль 1';

async function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const address = probe.address();
      probe.close(() => (typeof address === 'object' && address !== null ? resolve(address.port) : reject(new Error('no port'))));
    });
  });
}

/** A password file line both servers read: "{SHA}" and the base64 of the SHA-1 of the password. */
function passwordLine(user, password) {
  return `${user}:{SHA}${createHash('sha1').update(password, 'utf8').digest('base64')}\n`;
}

/** Answers once something accepts a connection on the port (for https, before any certificate check). */
function connects(port) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      resolve();
    });
    socket.once('error', reject);
  });
}

async function waitForPort(port, child, log, tls = false) {
  const deadline = Date.now() + 15_000;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`the server ended at start-up (${child.exitCode}): ${log()}`);
    try {
      if (tls) await connects(port);
      else await fetch(`http://127.0.0.1:${port}/`, { method: 'OPTIONS' });
      return;
    } catch {
      if (Date.now() > deadline) throw new Error(`the server did not answer: ${log()}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
}

function stopper(child, dir) {
  return async () => {
    if (child.exitCode === null) {
      const ended = new Promise((resolve) => child.once('exit', () => resolve()));
      child.kill('SIGTERM');
      await Promise.race([ended, new Promise((resolve) => setTimeout(resolve, 5000))]);
      if (child.exitCode === null) child.kill('SIGKILL');
    }
    rmSync(dir, { recursive: true, force: true });
  };
}

function workDir(kind) {
  const dir = mkdtempSync(join(tmpdir(), `pernoka-${kind}-`));
  const root = join(dir, 'root');
  mkdirSync(join(root, 'vault'), { recursive: true });
  // The servers' workers run as www-data when started by root.
  for (const path of [dir, root, join(root, 'vault')]) chmodSync(path, 0o777);
  writeFileSync(join(dir, 'htpasswd'), passwordLine(DAV_USER, DAV_PASSWORD));
  chmodSync(join(dir, 'htpasswd'), 0o644);
  return { dir, root };
}

const APACHE_MODULES = '/usr/lib/apache2/modules';

/**
 * `tls`: a certificate and key file (PEM); the server then answers https only, with them.
 */
export async function startApache({ tls } = {}) {
  const { dir, root } = workDir('apache');
  const port = await freePort();
  const modules = ['mpm_event', 'authn_core', 'authn_file', 'auth_basic', 'authz_core', 'authz_user', 'dav', 'dav_fs'];
  if (tls) modules.push('socache_shmcb', 'ssl');
  const asRoot = process.getuid?.() === 0;
  const config = [
    `ServerRoot "${dir}"`,
    'ServerName 127.0.0.1',
    `Listen 127.0.0.1:${port}`,
    `PidFile "${dir}/httpd.pid"`,
    `ErrorLog "${dir}/error.log"`,
    `DefaultRuntimeDir "${dir}"`,
    `Mutex file:${dir} default`,
    ...modules.map((name) => `LoadModule ${name}_module ${APACHE_MODULES}/mod_${name}.so`),
    ...(asRoot ? ['User www-data', 'Group www-data'] : []),
    `DavLockDB "${dir}/davlock"`,
    ...(tls
      ? ['SSLEngine on', `SSLCertificateFile "${tls.certFile}"`, `SSLCertificateKeyFile "${tls.keyFile}"`, `SSLSessionCache "shmcb:${dir}/ssl_cache(65536)"`]
      : []),
    `DocumentRoot "${root}"`,
    `<Directory "${root}">`,
    '  Dav On',
    '  DavDepthInfinity On',
    '  AuthType Basic',
    '  AuthName "dav"',
    `  AuthUserFile "${dir}/htpasswd"`,
    '  Require valid-user',
    '</Directory>',
    '',
  ].join('\n');
  writeFileSync(join(dir, 'httpd.conf'), config);
  const child = spawn('/usr/sbin/apache2', ['-f', join(dir, 'httpd.conf'), '-DFOREGROUND'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout?.on('data', (chunk) => (output += chunk.toString()));
  child.stderr?.on('data', (chunk) => (output += chunk.toString()));
  await waitForPort(port, child, () => output, !!tls);
  return {
    kind: 'apache',
    conditionalWrites: true,
    baseUrl: `${tls ? 'https' : 'http'}://127.0.0.1:${port}/vault/`,
    username: DAV_USER,
    password: DAV_PASSWORD,
    root: join(root, 'vault'),
    stop: stopper(child, dir),
  };
}

export async function startNginx() {
  const { dir, root } = workDir('nginx');
  const port = await freePort();
  const asRoot = process.getuid?.() === 0;
  const config = [
    'load_module /usr/lib/nginx/modules/ngx_http_dav_ext_module.so;',
    'daemon off;',
    'worker_processes 1;',
    ...(asRoot ? ['user www-data;'] : []),
    `pid ${dir}/nginx.pid;`,
    `error_log ${dir}/error.log;`,
    'events { worker_connections 64; }',
    'http {',
    '  access_log off;',
    `  client_body_temp_path ${dir}/body;`,
    `  proxy_temp_path ${dir}/proxy;`,
    `  fastcgi_temp_path ${dir}/fastcgi;`,
    `  uwsgi_temp_path ${dir}/uwsgi;`,
    `  scgi_temp_path ${dir}/scgi;`,
    '  client_max_body_size 64m;',
    '  server {',
    `    listen 127.0.0.1:${port};`,
    `    root ${root};`,
    '    location / {',
    '      dav_methods PUT DELETE MKCOL COPY MOVE;',
    '      dav_ext_methods PROPFIND OPTIONS;',
    '      create_full_put_path on;',
    '      dav_access user:rw group:rw all:rw;',
    '      auth_basic "dav";',
    `      auth_basic_user_file ${dir}/htpasswd;`,
    '    }',
    '  }',
    '}',
    '',
  ].join('\n');
  writeFileSync(join(dir, 'nginx.conf'), config);
  const child = spawn('/usr/sbin/nginx', ['-p', dir, '-c', join(dir, 'nginx.conf')], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout?.on('data', (chunk) => (output += chunk.toString()));
  child.stderr?.on('data', (chunk) => (output += chunk.toString()));
  await waitForPort(port, child, () => output);
  return {
    kind: 'nginx',
    conditionalWrites: false,
    baseUrl: `http://127.0.0.1:${port}/vault/`,
    username: DAV_USER,
    password: DAV_PASSWORD,
    root: join(root, 'vault'),
    stop: stopper(child, dir),
  };
}

/** A file of the server's collection, read on disk; null when there is none. */
export function serverFile(server, path) {
  const full = join(server.root, path);
  return existsSync(full) ? readFileSync(full, 'utf8') : null;
}
