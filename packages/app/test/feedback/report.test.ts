import { describe, expect, it } from 'vitest';
import {
  buildFeedbackReport,
  daysSince,
  notesBucket,
  shouldPromptFeedback,
  uuid4,
  withErrorCode,
  type FeedbackConsent,
  type FeedbackDiagnostics,
  type FeedbackReport,
  type FeedbackSubmission,
} from '../../src/feedback';

const DAY = 86_400_000;
const NOW = 1_800_000_000_000;

const facts: FeedbackDiagnostics = {
  version: '0.2.0',
  platform: 'windows',
  locale: 'ru',
  notes: '100-500',
  encryption: true,
  errorCodes: ['SYNC_FAILED', 'AB', 'FOLDER_UNAVAILABLE'],
  daysSinceInstall: 3,
};
const base: FeedbackSubmission = { kind: 'broken', text: 'Список пуст', entry: 'menu' };

describe('building a report', () => {
  it('keeps the field order and the consented facts, leaving invalid codes out', () => {
    const report = buildFeedbackReport('id-1', NOW, { ...base, contact: '  me@example.test ', screenshot: 'data:image/png;base64,AAAA' }, facts, {
      platform: false,
    });
    expect(Object.keys(report)).toEqual(['id', 'createdAt', 'kind', 'text', 'entry', 'contact', 'diagnostics', 'screenshot']);
    expect(report.contact).toBe('me@example.test');
    expect(report.diagnostics).toEqual({
      version: '0.2.0',
      locale: 'ru',
      notes: '100-500',
      encryption: true,
      errorCodes: ['SYNC_FAILED', 'FOLDER_UNAVAILABLE'],
      daysSinceInstall: 3,
    });
    expect(Object.keys(report.diagnostics!)).toEqual(['version', 'locale', 'notes', 'encryption', 'errorCodes', 'daysSinceInstall']);
  });

  const allOff = Object.fromEntries(Object.keys(facts).map((key) => [key, false]));
  const cases: [string, FeedbackSubmission, FeedbackConsent, FeedbackDiagnostics, (report: FeedbackReport) => boolean][] = [
    ['every consent off', base, allOff, facts, (r) => !('diagnostics' in r)],
    ['codes all failing the pattern', base, {}, { ...facts, errorCodes: ['AB', 'sync-failed'] }, (r) => !('errorCodes' in r.diagnostics!)],
    ['a contact of blanks', { ...base, contact: '   ' }, {}, facts, (r) => !('contact' in r)],
    ['an empty screenshot', { ...base, screenshot: '' }, {}, facts, (r) => !('screenshot' in r)],
    ['a context without a kept field', { ...base, context: { errorCode: 'bad', durationMs: Number.NaN } }, {}, facts, (r) => !('context' in r)],
  ];
  it.each(cases)('%s leaves the field out', (_name, submission, consent, diagnostics, check) => {
    expect(check(buildFeedbackReport('id', NOW, submission, diagnostics, consent))).toBe(true);
  });

  it('cleans the context: whole numbers at least 0, valid codes only', () => {
    const report = buildFeedbackReport('id', NOW, { ...base, entry: 'slow_op', context: { durationMs: 10234.6, devices: -2, lastAction: 'sync', errorCode: 'SYNC_FAILED', extra: 'x' } }, facts);
    expect(report.context).toEqual({ errorCode: 'SYNC_FAILED', lastAction: 'sync', devices: 0, durationMs: 10235 });
  });
});

describe('remembered error codes', () => {
  it.each([
    ['a valid code is appended', ['A_1'], 'SYNC_FAILED', ['A_1', 'SYNC_FAILED']],
    ['lower case with a hyphen is refused', ['A_1'], 'sync-failed', ['A_1']],
    ['two characters are too few', [], 'AB', []],
    ['41 characters are too many', [], `A${'B'.repeat(40)}`, []],
    ['a repeated code moves to the end', ['AAA', 'BBB', 'CCC'], 'AAA', ['BBB', 'CCC', 'AAA']],
    ['a sixth code drops the oldest', ['AAA', 'BBB', 'CCC', 'DDD', 'EEE'], 'FFF', ['BBB', 'CCC', 'DDD', 'EEE', 'FFF']],
  ])('%s', (_name, before, code, after) => {
    expect(withErrorCode(before, code)).toEqual(after);
  });
});

describe('prompt timing', () => {
  it.each([
    ['nothing stored', null, null, true],
    ['dismissed 6 days ago', null, NOW - 6 * DAY, false],
    ['dismissed 8 days ago, prompted 2 days ago', NOW - 2 * DAY, NOW - 8 * DAY, true],
    ['prompted an hour ago', NOW - 3_600_000, null, false],
    ['prompted exactly a day ago', NOW - DAY, null, true],
    ['a prompt time in the future (clock moved back)', NOW + DAY, null, true],
    ['a dismissal in the future', null, NOW + 1000, true],
    ['stored times that are no numbers', 'yesterday', Number.NaN, true],
  ])('%s → %s', (_name, promptedAt, dismissedAt, allowed) => {
    expect(shouldPromptFeedback(NOW, promptedAt, dismissedAt)).toBe(allowed);
  });
});

describe('facts', () => {
  it.each([
    [0, '<100'],
    [99, '<100'],
    [100, '100-500'],
    [499, '100-500'],
    [500, '500+'],
  ] as const)('%d notes are "%s"', (count, bucket) => {
    expect(notesBucket(count)).toBe(bucket);
  });

  it('counts whole days since the installation, never below 0', () => {
    expect(daysSince(NOW - 2.9 * DAY, NOW)).toBe(2);
    expect(daysSince(NOW + DAY, NOW)).toBe(0);
  });

  it('makes version-4 UUIDs', () => {
    const ids = new Set(Array.from({ length: 50 }, () => uuid4()));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });
});
