import type { TestCertificate } from './test-certificate.mjs';

export interface ServiceAnswer {
  status: number;
  body?: unknown;
  raw?: string | Uint8Array;
  type?: string;
  headers?: Record<string, string>;
}
export interface ServiceFailure {
  status?: number;
  body?: unknown;
  raw?: string;
  delayMs?: number;
}
export interface ServiceUser {
  id: string;
  email: string;
  marketingOptIn: boolean;
  analyticsOptIn: boolean;
  events: unknown[];
}
export interface ServiceLetter {
  email: string;
  deviceId: string;
  nonce: string;
  token: string;
  link: string;
  appLink: string;
  sentAt: number;
  used: boolean;
}
export interface ServiceRequest {
  method: string;
  path: string;
  query: Record<string, string>;
  headers: Record<string, string | string[] | undefined>;
  body: any;
}
export interface ServiceSwitches {
  delayMs: number;
  methods: { yandex: boolean; tovelo: boolean };
  letterPauseMs: number;
  letterLifetimeMs: number;
  accessLifetimeS: number;
  mailFails: boolean;
  browserUser: string;
  browserError: string | null;
}
export declare class MakerService {
  readonly tls: TestCertificate;
  readonly switches: ServiceSwitches;
  readonly users: Map<string, ServiceUser>;
  readonly letters: ServiceLetter[];
  /** The feedback reports taken, in order. */
  readonly feedback: any[];
  readonly requests: ServiceRequest[];
  readonly origin: string;
  readonly baseUrl: string;
  stop(): Promise<void>;
  route(method: string, path: string, handler: (request: { service: MakerService; req: { headers: Record<string, string | string[] | undefined> }; url: URL; body: any; bytes: Uint8Array; user: ServiceUser | null }) => ServiceAnswer): void;
  failNext(path: string, answer: ServiceFailure, times?: number): void;
  requestsTo(path: string): ServiceRequest[];
  user(email: string): ServiceUser;
  lastLetter(email: string): ServiceLetter | null;
  expire(accessToken: string): void;
  fetch(input: string, init?: RequestInit): Promise<Response>;
}
export declare function startMakerService(options?: { tls?: TestCertificate; switches?: Partial<ServiceSwitches> }): Promise<MakerService>;
