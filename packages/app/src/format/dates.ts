/** Dates and times as the library screens, the editor and the settings show them (local time). */
import type { UiTextTable } from '../i18n';
import { monthAt } from '../i18n/months';

const MINUTE_MS = 60_000;
const HOUR_MS = 3_600_000;
const DAY_MS = 86_400_000;

/** The texts the date helpers read from the interface table of the current locale. */
export type DateTexts = Pick<UiTextTable, 'relative' | 'months' | 'dayMonth' | 'dayMonthYear'>;

const two = (value: number): string => String(value).padStart(2, '0');

/** "dd.mm.yyyy". */
export function shortDate(time: number): string {
  const date = new Date(time);
  return `${two(date.getDate())}.${two(date.getMonth() + 1)}.${date.getFullYear()}`;
}

/** "hh:mm" on the 24-hour clock. */
export function shortTime(time: number): string {
  const date = new Date(time);
  return `${two(date.getHours())}:${two(date.getMinutes())}`;
}

/**
 * How long ago: just now, minutes, hours, yesterday (under 48 hours), else the day and month, with the
 * year when it is not the current one. A time in the future counts as just now.
 */
export function relativeTime(time: number, texts: DateTexts, now: number = Date.now()): string {
  const ago = Math.max(0, now - time);
  if (ago < MINUTE_MS) return texts.relative.justNow;
  if (ago < HOUR_MS) return texts.relative.minutesAgo(Math.floor(ago / MINUTE_MS));
  if (ago < DAY_MS) return texts.relative.hoursAgo(Math.floor(ago / HOUR_MS));
  if (ago < 2 * DAY_MS) return texts.relative.yesterday;
  const date = new Date(time);
  if (date.getFullYear() === new Date(now).getFullYear()) return texts.dayMonth(date.getDate(), date.getMonth());
  return texts.dayMonthYear(date.getDate(), date.getMonth(), date.getFullYear());
}

/** The month's name, followed by the year when that is not the current year. */
export function monthLabel(time: number, texts: DateTexts, now: number = Date.now()): string {
  const date = new Date(time);
  const name = monthAt(texts.months, date.getMonth());
  return date.getFullYear() === new Date(now).getFullYear() ? name : `${name} ${date.getFullYear()}`;
}

/** "yyyy-mm" with the month counted from 0: one key for every time of a calendar month. */
export function monthKey(time: number): string {
  const date = new Date(time);
  return `${date.getFullYear()}-${two(date.getMonth())}`;
}
