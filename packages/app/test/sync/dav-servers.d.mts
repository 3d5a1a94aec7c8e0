/**
 * Real WebDAV servers for tests: Apache httpd with mod_dav and nginx with its DAV modules, started on
 * 127.0.0.1 with a temporary configuration, document root and Basic auth.
 */
export interface DavServer {
  kind: 'apache' | 'nginx';
  /** Whether the server honours If-Match on PUT (nginx ignores it). */
  conditionalWrites: boolean;
  /** The address of the collection the tests sync with ("/vault/" below the document root). */
  baseUrl: string;
  username: string;
  password: string;
  /** The collection on disk. */
  root: string;
  stop(): Promise<void>;
}

export const DAV_USER: string;
export const DAV_PASSWORD: string;
/** With `tls`, the server answers https only, with that certificate and key (PEM files). */
export function startApache(options?: { tls?: { certFile: string; keyFile: string } }): Promise<DavServer>;
export function startNginx(): Promise<DavServer>;
export function serverFile(server: DavServer, path: string): string | null;
