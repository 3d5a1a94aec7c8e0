import { describe, expect, it } from 'vitest';
import {
  formatBytes,
  monthKey,
  monthLabel,
  parentFolderLabel,
  readingMinutes,
  relativeTime,
  shortDate,
  shortTime,
} from '../../src/format';
import { stringsFor } from '../../src/i18n';

const ru = stringsFor('ru');
const en = stringsFor('en');

// Local times, so the cases read the same in every time zone.
const local = (year: number, month: number, day: number, hours = 0, minutes = 0, seconds = 0) =>
  new Date(year, month, day, hours, minutes, seconds).getTime();
const NOW = local(2026, 2, 1, 10, 0);
const SECOND = 1000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;

describe('dates and times', () => {
  it.each([
    [local(2026, 0, 5, 9, 7), '05.01.2026', '09:07'],
    [local(1999, 11, 31, 23, 59, 59), '31.12.1999', '23:59'],
    [local(2026, 1, 28, 0, 0), '28.02.2026', '00:00'],
  ])('%s reads as %s %s', (time, date, clock) => {
    expect(shortDate(time)).toBe(date);
    expect(shortTime(time)).toBe(clock);
  });

  it.each([
    ['the future', NOW + HOUR, 'только что', 'just now'],
    ['59 s', NOW - 59 * SECOND, 'только что', 'just now'],
    ['61 s', NOW - 61 * SECOND, '1 минуту назад', '1 minute ago'],
    ['22 min', NOW - 22 * MINUTE - 59 * SECOND, '22 минуты назад', '22 minutes ago'],
    ['59 min 59 s', NOW - HOUR + SECOND, '59 минут назад', '59 minutes ago'],
    ['1 h', NOW - HOUR, '1 час назад', '1 hour ago'],
    ['5 h', NOW - 5 * HOUR, '5 часов назад', '5 hours ago'],
    ['21 h', NOW - 21 * HOUR, '21 час назад', '21 hours ago'],
    ['25 h', NOW - 25 * HOUR, 'вчера', 'yesterday'],
    ['47 h 59 min', NOW - 48 * HOUR + MINUTE, 'вчера', 'yesterday'],
    // Across the end of February: the day and month of the time itself.
    ['49 h', NOW - 49 * HOUR, '27 фев', '27 Feb'],
    ['last year', local(2025, 11, 31, 12), '31 декабря 2025', '31 December 2025'],
  ])('relativeTime, %s ago', (_case, time, ruText, enText) => {
    expect(relativeTime(time, ru, NOW)).toBe(ruText);
    expect(relativeTime(time, en, NOW)).toBe(enText);
  });

  it.each([
    [local(2026, 0, 1, 0, 0), 'ЯНВАРЬ', 'JANUARY', '2026-00'],
    [local(2026, 0, 31, 23, 59, 59), 'ЯНВАРЬ', 'JANUARY', '2026-00'],
    [local(2026, 1, 1, 0, 0), 'ФЕВРАЛЬ', 'FEBRUARY', '2026-01'],
    [local(2026, 11, 31, 23, 59), 'ДЕКАБРЬ', 'DECEMBER', '2026-11'],
    [local(2025, 11, 31, 23, 59), 'ДЕКАБРЬ 2025', 'DECEMBER 2025', '2025-11'],
    [local(2027, 0, 1), 'ЯНВАРЬ 2027', 'JANUARY 2027', '2027-00'],
  ])('the month of %s is %s / %s, key %s', (time, ruLabel, enLabel, key) => {
    expect(monthLabel(time, ru, NOW)).toBe(ruLabel);
    expect(monthLabel(time, en, NOW)).toBe(enLabel);
    expect(monthKey(time)).toBe(key);
  });
});

describe('sizes, reading time and folder labels', () => {
  it.each([
    [0, '0 Б', '0 B'],
    [1023, '1023 Б', '1023 B'],
    [1024, '1 КБ', '1 KB'],
    [1536, '2 КБ', '2 KB'],
    [1_048_575, '1024 КБ', '1024 KB'],
    [1_048_576, '1 МБ', '1 MB'],
    [5.5 * 1_048_576, '6 МБ', '6 MB'],
    [1_073_741_823, '1024 МБ', '1024 MB'],
    [1_073_741_824, '1 ГБ', '1 GB'],
    [1_610_612_736, '1.5 ГБ', '1.5 GB'],
    [5 * 1024 ** 4, '5120 ГБ', '5120 GB'],
    [Number.MAX_SAFE_INTEGER, '8388608 ГБ', '8388608 GB'],
  ])('formatBytes(%s)', (bytes, ruText, enText) => {
    expect(formatBytes(bytes, ru)).toBe(ruText);
    expect(formatBytes(bytes, en)).toBe(enText);
  });

  it.each([
    [0, 1],
    [99, 1],
    [299, 1],
    [300, 2],
    [500, 3],
    [12_345, 62],
  ])('readingMinutes(%s) = %s', (words, minutes) => {
    expect(readingMinutes(words)).toBe(minutes);
  });

  it.each([
    ['d.md', 2, ''],
    ['a/d.md', 2, 'a'],
    ['a/b/d.md', 2, 'a/b'],
    ['a/b/c/d.md', 2, '…/b/c'],
    ['/a//b/c/d.md', 2, '…/b/c'],
    ['a/b/c/d.md', 1, '…/c'],
    ['a/b/c/d.md', 3, 'a/b/c'],
    ['', 2, ''],
  ])('parentFolderLabel(%j, %s) = %j', (path, depth, label) => {
    expect(parentFolderLabel(path, depth)).toBe(label);
  });
});
