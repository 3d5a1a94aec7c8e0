/** The query language of the search box: words, "phrases", -exclusions and filters. */
import { isoDate } from '../model';

export type ContentFilter = 'image' | 'file' | 'todo' | 'link';

export interface SearchFilters {
  phrases?: string[];
  exclude?: string[];
  /** Tags without "#". */
  tag?: string[];
  folder?: string[];
  /** Changed before this time (milliseconds). */
  before?: number;
  /** Changed at or after this time (milliseconds). */
  after?: number;
  has?: ContentFilter[];
}

export interface SearchQuery {
  /** The plain words, joined with blanks. */
  text: string;
  filters: SearchFilters;
}

export interface QueryToken {
  text: string;
  quoted: boolean;
}

/** Splits at whitespace outside double quotes; quotes are dropped and mark their token. */
export function tokenizeQuery(text: string): QueryToken[] {
  const tokens: QueryToken[] = [];
  let current = '';
  let quoted = false;
  let quoting = false;
  const end = () => {
    if (current !== '') tokens.push({ text: current, quoted });
    current = '';
    quoted = false;
  };
  for (const ch of text) {
    if (ch === '"') {
      quoting = !quoting;
      quoted = true;
    } else if (!quoting && /\s/u.test(ch)) {
      end();
    } else {
      current += ch;
    }
  }
  end();
  return tokens;
}

const DAY = 86_400_000;

function utcMidnight(ms: number): number {
  const date = new Date(ms);
  return Date.UTC(date.getUTCFullYear(), date.getUTCMonth(), date.getUTCDate());
}

function utcDay(year: number, month: number, day: number): number {
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  date.setUTCHours(0, 0, 0, 0);
  return date.getTime();
}

const RELATIVE_DAYS: Record<string, number> = {
  сегодня: 0,
  today: 0,
  вчера: 1,
  yesterday: 1,
  неделя: 7,
  неделю: 7,
  week: 7,
  месяц: 30,
  month: 30,
  год: 365,
  year: 365,
};

/** A date word or an ISO date (year, year-month, year-month-day) as UTC midnight, or null. */
export function parseDateWord(word: string, now: number = Date.now()): number | null {
  const text = word.trim().toLowerCase();
  const days = RELATIVE_DAYS[text];
  if (days !== undefined && Object.prototype.hasOwnProperty.call(RELATIVE_DAYS, text)) return utcMidnight(now - days * DAY);
  const match = /^(\d{4})(?:-(\d{2})(?:-(\d{2}))?)?$/.exec(text);
  if (match === null) return null;
  return utcDay(Number(match[1]), match[2] ? Number(match[2]) : 1, match[3] ? Number(match[3]) : 1);
}

const FILTER = /^([A-Za-zА-Яа-я]+):(.*)$/s;
const CONTENT: readonly string[] = ['image', 'file', 'todo', 'link'];

type FilterKey = 'tag' | 'folder' | 'before' | 'after' | 'has';

const KEYS: Record<string, FilterKey> = {
  tag: 'tag',
  тег: 'tag',
  folder: 'folder',
  папка: 'folder',
  before: 'before',
  до: 'before',
  after: 'after',
  после: 'after',
  has: 'has',
  есть: 'has',
};

export function parseQuery(text: string, now: number = Date.now()): SearchQuery {
  const words: string[] = [];
  const phrases: string[] = [];
  const exclude: string[] = [];
  const filters: SearchFilters = {};
  const push = <K extends 'tag' | 'folder' | 'has'>(key: K, value: NonNullable<SearchFilters[K]>[number]) => {
    ((filters[key] ??= []) as unknown[]).push(value);
  };

  for (const token of tokenizeQuery(text)) {
    let body = token.text;
    let excluded = false;
    if (!token.quoted && body.length > 1 && body.startsWith('-')) {
      excluded = true;
      body = body.slice(1);
    }
    if (!token.quoted) {
      const filter = FILTER.exec(body);
      if (filter !== null) {
        const keyText = filter[1].toLowerCase();
        const value = filter[2];
        if (value === '') continue;
        const key = Object.prototype.hasOwnProperty.call(KEYS, keyText) ? KEYS[keyText] : undefined;
        if (key === 'tag') {
          const tag = value.startsWith('#') ? value.slice(1) : value;
          if (tag !== '') push('tag', tag);
          continue;
        }
        if (key === 'folder') {
          push('folder', value);
          continue;
        }
        if (key === 'before' || key === 'after') {
          const time = parseDateWord(value, now);
          if (time !== null) filters[key] = time;
          continue;
        }
        if (key === 'has') {
          const content = value.toLowerCase();
          if (CONTENT.includes(content)) push('has', content as ContentFilter);
          continue;
        }
      }
    }
    if (excluded) {
      exclude.push(body);
      continue;
    }
    if (token.quoted) {
      phrases.push(body);
      if (!/\s/u.test(body)) words.push(body);
      continue;
    }
    words.push(body);
  }
  if (phrases.length > 0) filters.phrases = phrases;
  if (exclude.length > 0) filters.exclude = exclude;
  return { text: words.join(' '), filters };
}

/**
 * Prints a query back as search-box text. A one-word phrase is also one of
 * the words; it is printed once, as the phrase, so that rewriting the box
 * leaves the query as it was.
 */
export function formatQuery(query: SearchQuery): string {
  const { filters } = query;
  const pieces: string[] = [];
  let text = query.text.trim();
  const single = (filters.phrases ?? []).filter((phrase) => !/\s/u.test(phrase));
  if (single.length > 0 && text !== '') {
    const words = text.split(/\s+/u);
    for (const phrase of single) {
      const at = words.indexOf(phrase);
      if (at >= 0) words.splice(at, 1);
    }
    text = words.join(' ');
  }
  if (text !== '') pieces.push(text);
  for (const phrase of filters.phrases ?? []) pieces.push(`"${phrase}"`);
  for (const tag of filters.tag ?? []) pieces.push(`tag:${tag}`);
  for (const folder of filters.folder ?? []) pieces.push(`folder:${folder}`);
  for (const value of filters.has ?? []) pieces.push(`has:${value}`);
  if (filters.after !== undefined) pieces.push(`after:${isoDate(filters.after)}`);
  if (filters.before !== undefined) pieces.push(`before:${isoDate(filters.before)}`);
  for (const word of filters.exclude ?? []) pieces.push(`-${word}`);
  return pieces.join(' ');
}
