/**
 * One delivery attempt of a feedback report to the maker's service: POST "/feedback" below the host's
 * `cloudBaseUrl`, the report as JSON, without authorization or a device header.
 *
 * Only a 2xx answer counts as delivered. A refusal that may pass later (408, 429, 5xx) or no answer
 * at all fails the attempt, so the report waits in the queue; any other answer is the service
 * refusing this report for good (`FeedbackRefused`), which must not count as sent.
 */
import type { FeedbackReport } from './report';

export type FetchFn = (input: string, init?: RequestInit) => Promise<Response>;

/** The service will not take this report, however often it is sent. */
export class FeedbackRefused extends Error {
  constructor(readonly status: number) {
    super(`сервер отклонил обращение: ${status}`);
    this.name = 'FeedbackRefused';
  }
}

/** Statuses after which the same report may be taken later. */
export function isRetryableStatus(status: number): boolean {
  return status === 408 || status === 429 || status >= 500;
}

export async function deliverFeedback(fetchFn: FetchFn, baseUrl: string, report: FeedbackReport): Promise<void> {
  const response = await fetchFn(`${baseUrl.replace(/\/+$/, '')}/feedback`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(report),
    credentials: 'omit',
  });
  // The answer's body says nothing the page needs; reading it frees the connection.
  void response.body?.cancel().catch(() => undefined);
  if (response.status >= 200 && response.status < 300) return;
  if (isRetryableStatus(response.status)) throw new Error(`сервер ответил ${response.status}`);
  throw new FeedbackRefused(response.status);
}
