/** A small HTTP server on 127.0.0.1 for the WebDAV cases real servers don't produce. */
export interface RecordedRequest {
  method: string;
  url: string;
  headers: Record<string, string | string[] | undefined>;
  /** The body as UTF-8 text. */
  body: string;
}

export interface StandInResponse {
  statusCode: number;
  setHeader(name: string, value: string): void;
  end(body?: string): void;
}

export type Handler = (request: RecordedRequest, response: StandInResponse) => void;

export interface StandIn {
  url: string;
  requests: RecordedRequest[];
  handle(handler: Handler): void;
  close(): Promise<void>;
}

export function startStandIn(): Promise<StandIn>;
export function multistatus(...responses: string[]): string;
export function davResponse(href: string, props: { etag?: string; modified?: string; length?: number; collection?: boolean }): string;
