/** One request to the independent implementation; bytes as base64. */
export function independent(request: Record<string, unknown>): { text?: string | null; container?: string };
