/** The shared formatters of dates, times, sizes and folder labels. */
export { monthKey, monthLabel, relativeTime, shortDate, shortTime } from './dates';
export type { DateTexts } from './dates';
export { formatBytes, parentFolderLabel, readingMinutes } from './sizes';
export type { SizeTexts } from './sizes';
