/**
 * Feedback reports: how one is built from the form's submission, the diagnostic facts the user agreed
 * to send and the context of a prompt, and the rules of remembered error codes and prompt pauses.
 * Nothing here ever holds note content.
 */
import { randomBytes, toHex } from '../vault';

export type FeedbackKind = 'broken' | 'awkward' | 'want-feature' | 'other';
export type FeedbackEntry = 'menu' | 'error' | 'sync_conflict' | 'slow_op';
export type NotesBucket = '<100' | '100-500' | '500+';

export const FEEDBACK_KINDS: readonly FeedbackKind[] = ['broken', 'awkward', 'want-feature', 'other'];
export const FEEDBACK_ENTRIES: readonly FeedbackEntry[] = ['menu', 'error', 'sync_conflict', 'slow_op'];

export interface FeedbackContext {
  errorCode?: string;
  lastAction?: string;
  conflict?: string;
  devices?: number;
  durationMs?: number;
}

export interface FeedbackDiagnostics {
  version: string;
  platform: string;
  locale: string;
  notes: NotesBucket;
  encryption: boolean;
  errorCodes: string[];
  daysSinceInstall: number;
}

export type DiagnosticKey = keyof FeedbackDiagnostics;

/** The facts in the order they are shown and sent; also the consent keys. */
export const DIAGNOSTIC_KEYS: readonly DiagnosticKey[] = ['version', 'platform', 'locale', 'notes', 'encryption', 'errorCodes', 'daysSinceInstall'];

/** Diagnostic key → consent; only exactly false leaves the fact out. */
export type FeedbackConsent = Partial<Record<DiagnosticKey, boolean>>;

export interface FeedbackSubmission {
  kind: FeedbackKind;
  text: string;
  entry: FeedbackEntry;
  contact?: string;
  screenshot?: string;
  context?: Record<string, unknown>;
}

export interface FeedbackReport {
  id: string;
  createdAt: number;
  kind: FeedbackKind;
  text: string;
  entry: FeedbackEntry;
  contact?: string;
  context?: FeedbackContext;
  diagnostics?: Partial<FeedbackDiagnostics>;
  screenshot?: string;
}

export const ERROR_CODE_PATTERN = /^[A-Z][A-Z0-9_]{2,39}$/;
export const ERROR_CODE_LIMIT = 5;
export const DAY_MS = 86_400_000;
export const PROMPT_PAUSE_MS = DAY_MS;
export const DISMISS_PAUSE_MS = 7 * DAY_MS;

export function isErrorCode(code: unknown): code is string {
  return typeof code === 'string' && ERROR_CODE_PATTERN.test(code);
}

/** The remembered codes with this one moved to (or added at) the end, the last 5 kept; an invalid code changes nothing. */
export function withErrorCode(codes: readonly string[], code: string): string[] {
  if (!isErrorCode(code)) return [...codes];
  return [...codes.filter((known) => known !== code), code].slice(-ERROR_CODE_LIMIT);
}

export function notesBucket(count: number): NotesBucket {
  if (count < 100) return '<100';
  if (count < 500) return '100-500';
  return '500+';
}

/** Whole days from the installation time to now, at least 0. */
export function daysSince(installedAt: number, now: number): number {
  return Math.max(0, Math.floor((now - installedAt) / DAY_MS));
}

/** A random version-4 UUID in lower-case hexadecimal with hyphens. */
export function uuid4(): string {
  const bytes = randomBytes(16);
  bytes[6] = (bytes[6]! & 0x0f) | 0x40;
  bytes[8] = (bytes[8]! & 0x3f) | 0x80;
  const hex = toHex(bytes);
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

const wholeAtLeastZero = (value: number) => Math.max(0, Math.round(value));

/** The context's fields that pass their rules; others are left out. */
export function cleanContext(context: Record<string, unknown> | undefined): FeedbackContext {
  const clean: FeedbackContext = {};
  if (context === undefined || context === null || typeof context !== 'object') return clean;
  if (isErrorCode(context.errorCode)) clean.errorCode = context.errorCode;
  if (typeof context.lastAction === 'string') clean.lastAction = context.lastAction;
  if (typeof context.conflict === 'string') clean.conflict = context.conflict;
  if (typeof context.devices === 'number' && Number.isFinite(context.devices)) clean.devices = wholeAtLeastZero(context.devices);
  if (typeof context.durationMs === 'number' && Number.isFinite(context.durationMs)) clean.durationMs = wholeAtLeastZero(context.durationMs);
  return clean;
}

function consentedDiagnostics(diagnostics: FeedbackDiagnostics, consent: FeedbackConsent): Partial<FeedbackDiagnostics> {
  const out: Partial<Record<DiagnosticKey, unknown>> = {};
  for (const key of DIAGNOSTIC_KEYS) {
    if (consent[key] === false) continue;
    if (key === 'errorCodes') {
      const codes = diagnostics.errorCodes.filter(isErrorCode);
      if (codes.length > 0) out.errorCodes = codes;
      continue;
    }
    out[key] = diagnostics[key];
  }
  return out as Partial<FeedbackDiagnostics>;
}

export function buildFeedbackReport(
  id: string,
  createdAt: number,
  submission: FeedbackSubmission,
  diagnostics: FeedbackDiagnostics,
  consent: FeedbackConsent = {},
): FeedbackReport {
  const facts = consentedDiagnostics(diagnostics, consent);
  const report: FeedbackReport = { id, createdAt, kind: submission.kind, text: submission.text, entry: submission.entry };
  const contact = submission.contact?.trim() ?? '';
  if (contact !== '') report.contact = contact;
  const context = cleanContext(submission.context);
  if (Object.keys(context).length > 0) report.context = context;
  if (Object.keys(facts).length > 0) report.diagnostics = facts;
  if (typeof submission.screenshot === 'string' && submission.screenshot !== '') report.screenshot = submission.screenshot;
  return report;
}

/** A stored time counts when it is a finite number above 0 and not later than now. */
function counts(time: unknown, now: number): time is number {
  return typeof time === 'number' && Number.isFinite(time) && time > 0 && time <= now;
}

/** Whether a prompt may be shown: 7 days after a dismissal, 1 day after the last prompt. */
export function shouldPromptFeedback(now: number, promptedAt: unknown, dismissedAt: unknown): boolean {
  if (counts(dismissedAt, now) && now - dismissedAt < DISMISS_PAUSE_MS) return false;
  if (counts(promptedAt, now) && now - promptedAt < PROMPT_PAUSE_MS) return false;
  return true;
}
