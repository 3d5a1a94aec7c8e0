/** A Yandex Disk stand-in on 127.0.0.1: the REST resources interface, its links and its WebDAV endpoint. */
export interface SeenRequest {
  host: 'rest' | 'links' | 'dav';
  method: string;
  url: string;
  authorization: string | undefined;
}

export class YandexStandIn {
  constructor(token?: string);
  readonly token: string;
  readonly files: Map<string, { data: Uint8Array; modified: string }>;
  readonly folders: Set<string>;
  /** Disk paths removed to the trash, in order. */
  readonly trash: string[];
  readonly requests: SeenRequest[];
  /** REST answers 500 to everything while set. */
  failRest: boolean;
  restUrl: string;
  /** The links' host as handed out (https); `fetch` takes it to the loopback server. */
  readonly linksUrl: string;
  davUrl: string;
  readonly fetch: typeof fetch;
  start(): Promise<this>;
  stop(): Promise<void>;
  seed(diskPath: string, content: string | Uint8Array, modified?: string): void;
  text(diskPath: string): string | undefined;
}
