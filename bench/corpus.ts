/**
 * A deterministic Markdown vault for the benchmarks: seeded, so every run
 * indexes the same notes. Notes carry front matter, headings, nested lists
 * with wiki links and tags, code blocks, tables, display math and footnotes,
 * over a Zipf-like vocabulary of Russian and English words.
 */

export interface CorpusNote {
  path: string;
  text: string;
  mtime: number;
}

export interface CorpusOptions {
  seed?: number;
  notes?: number;
  /** Average note size in UTF-8 bytes. */
  averageBytes?: number;
  vocabulary?: number;
}

/** mulberry32: a small seeded generator of floats in [0, 1). */
export function seededRandom(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const RU_CONSONANTS = 'бвгджзклмнпрстфхцчшщ';
const RU_VOWELS = 'аеиоуыэюяё';
const EN_CONSONANTS = 'bcdfghjklmnprstvwz';
const EN_VOWELS = 'aeiouy';

function makeWords(random: () => number, count: number, consonants: string, vowels: string): string[] {
  const seen = new Set<string>();
  const pick = (s: string) => s[Math.floor(random() * s.length)];
  while (seen.size < count) {
    const syllables = 1 + Math.floor(random() * random() * 4) + (random() < 0.6 ? 1 : 0);
    let word = '';
    for (let i = 0; i < syllables; i++) {
      if (random() < 0.85) word += pick(consonants);
      word += pick(vowels);
      if (random() < 0.3) word += pick(consonants);
    }
    if (word.length >= 2) seen.add(word);
  }
  return [...seen];
}

export class Vocabulary {
  readonly words: string[];
  private readonly cumulative: Float64Array;

  constructor(random: () => number, size: number) {
    const ru = makeWords(random, Math.ceil(size / 2), RU_CONSONANTS, RU_VOWELS);
    const en = makeWords(random, Math.floor(size / 2), EN_CONSONANTS, EN_VOWELS);
    this.words = [];
    for (let i = 0; i < Math.max(ru.length, en.length); i++) {
      if (i < ru.length) this.words.push(ru[i]);
      if (i < en.length) this.words.push(en[i]);
    }
    this.cumulative = new Float64Array(this.words.length);
    let sum = 0;
    for (let r = 0; r < this.words.length; r++) {
      sum += 1 / Math.pow(r + 1, 1.05);
      this.cumulative[r] = sum;
    }
  }

  /** A word drawn with Zipf-like frequency. */
  word(random: () => number): string {
    const target = random() * this.cumulative[this.cumulative.length - 1];
    let lo = 0;
    let hi = this.cumulative.length - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.cumulative[mid] < target) lo = mid + 1;
      else hi = mid;
    }
    return this.words[lo];
  }

  /** The word of a frequency rank (0 is the most frequent). */
  rank(r: number): string {
    return this.words[r];
  }
}

const LANGS = ['js', 'ts', 'python', 'rust', 'sql', 'bash', 'c++'];

export class NoteWriter {
  readonly titles: string[] = [];
  readonly tags: string[];
  readonly folders: string[];

  constructor(
    private readonly random: () => number,
    readonly vocabulary: Vocabulary,
  ) {
    this.tags = [];
    for (let i = 0; i < 300; i++) {
      const tag = vocabulary.rank(50 + i * 7);
      this.tags.push(i % 5 === 0 ? `${vocabulary.rank(20 + (i % 30))}/${tag}` : tag);
    }
    this.folders = [''];
    for (let i = 0; i < 40; i++) {
      const top = cap(vocabulary.rank(100 + i));
      this.folders.push(top);
      if (i % 3 === 0) this.folders.push(`${top}/${cap(vocabulary.rank(300 + i))}`);
    }
  }

  private int(n: number): number {
    return Math.floor(this.random() * n);
  }

  private words(n: number): string {
    const out: string[] = [];
    for (let i = 0; i < n; i++) out.push(this.vocabulary.word(this.random));
    return out.join(' ');
  }

  private tag(): string {
    // Tags follow a Zipf-like spread too: a few tags are everywhere.
    const r = Math.floor(Math.pow(this.random(), 2.5) * this.tags.length);
    return this.tags[r];
  }

  private link(): string {
    if (this.titles.length === 0 || this.random() < 0.2) return `[[${cap(this.words(2))}]]`;
    const title = this.titles[this.int(this.titles.length)];
    return this.random() < 0.3 ? `[[${title}|${this.words(1)}]]` : `[[${title}]]`;
  }

  sentence(): string {
    const parts: string[] = [];
    const n = 6 + this.int(14);
    for (let i = 0; i < n; i++) {
      const roll = this.random();
      const w = this.vocabulary.word(this.random);
      if (roll < 0.03) parts.push(`**${w}**`);
      else if (roll < 0.05) parts.push(`*${w}*`);
      else if (roll < 0.06) parts.push(`\`${w}\``);
      else if (roll < 0.075) parts.push(this.link());
      else if (roll < 0.085) parts.push(`#${this.tag()}`);
      else if (roll < 0.09) parts.push(`[${w}](../${cap(this.words(1))}.md)`);
      else if (roll < 0.093) parts.push(`![${w}](Images/${w}.png)`);
      else if (roll < 0.096) parts.push(`[${w}](https://example.org/${w})`);
      else parts.push(w);
    }
    const text = parts.join(' ');
    return `${text[0].toUpperCase()}${text.slice(1)}${this.random() < 0.1 ? '?' : '.'}`;
  }

  private paragraph(): string {
    const n = 2 + this.int(5);
    const out: string[] = [];
    for (let i = 0; i < n; i++) out.push(this.sentence());
    return out.join(' ');
  }

  private list(): string {
    const lines: string[] = [];
    const n = 3 + this.int(6);
    for (let i = 0; i < n; i++) {
      const depth = i === 0 ? 0 : this.int(3);
      const marker = this.random() < 0.25 ? `- [${this.random() < 0.5 ? 'x' : ' '}]` : '-';
      const extra = this.random() < 0.4 ? ` ${this.link()}` : this.random() < 0.3 ? ` #${this.tag()}` : '';
      lines.push(`${'  '.repeat(depth)}${marker} ${cap(this.words(3 + this.int(8)))}${extra}`);
    }
    return lines.join('\n');
  }

  private code(): string {
    const lang = LANGS[this.int(LANGS.length)];
    const lines: string[] = [];
    for (let i = 0; i < 3 + this.int(10); i++) {
      lines.push(`${'  '.repeat(this.int(3))}const ${this.vocabulary.word(this.random)}_${i} = ${this.int(1000)}; // ${this.words(3)}`);
    }
    return `\`\`\`${lang}\n${lines.join('\n')}\n\`\`\``;
  }

  private table(): string {
    const cols = 2 + this.int(3);
    const row = () => `| ${Array.from({ length: cols }, () => this.words(1 + this.int(3))).join(' | ')} |`;
    const lines = [row(), `|${' --- |'.repeat(cols)}`];
    for (let i = 0; i < 2 + this.int(6); i++) lines.push(row());
    return lines.join('\n');
  }

  private math(): string {
    return `$$\n\\sum_{i=1}^{${this.int(100)}} ${this.vocabulary.rank(this.int(50))}_i^2 = \\frac{${this.int(9)}}{${1 + this.int(9)}}\n$$`;
  }

  /** One note of roughly the given size in UTF-8 bytes. */
  note(targetBytes: number, id: number, mtime: number): { title: string; text: string } {
    const title = cap(this.words(2 + this.int(4)));
    const tags = [this.tag(), this.tag()];
    const blocks = [
      '---',
      `id: n${id.toString(36)}`,
      `created: ${new Date(mtime - this.int(400) * 86_400_000).toISOString()}`,
      `updated: ${new Date(mtime).toISOString()}`,
      `tags: [${tags.join(', ')}]`,
      this.random() < 0.3 ? `aliases:\n  - ${this.words(2)}` : `source: ${this.words(1)}`,
      '---',
      '',
      `# ${title}`,
      '',
    ];
    let text = blocks.join('\n');
    let bytes = Buffer.byteLength(text);
    let footnotes = 0;
    while (bytes < targetBytes) {
      const roll = this.random();
      let block: string;
      if (roll < 0.45) block = this.paragraph();
      else if (roll < 0.62) block = this.list();
      else if (roll < 0.7) block = `## ${cap(this.words(2 + this.int(3)))}`;
      else if (roll < 0.77) block = this.code();
      else if (roll < 0.83) block = this.table();
      else if (roll < 0.87) block = this.math();
      else if (roll < 0.93) {
        footnotes++;
        block = `${this.sentence()} [^${footnotes}]\n\n[^${footnotes}]: ${this.sentence()}`;
      } else block = `> ${this.sentence()}\n> ${this.sentence()}`;
      text += `${block}\n\n`;
      bytes += Buffer.byteLength(block) + 2;
    }
    this.titles.push(title);
    return { title, text };
  }
}

function cap(text: string): string {
  return text === '' ? text : text[0].toUpperCase() + text.slice(1);
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

/** A vault of notes with sizes spread around the average. */
export function generateVault(options: CorpusOptions = {}): { notes: CorpusNote[]; writer: NoteWriter } {
  const random = seededRandom(options.seed ?? 20250515);
  const vocabulary = new Vocabulary(random, options.vocabulary ?? 20_000);
  const writer = new NoteWriter(random, vocabulary);
  const count = options.notes ?? 10_000;
  const average = options.averageBytes ?? 5_800;
  const start = Date.UTC(2020, 0, 1);
  const span = Date.UTC(2025, 4, 1) - start;
  const notes: CorpusNote[] = [];
  const used = new Set<string>();
  for (let i = 0; i < count; i++) {
    // A skewed spread of sizes (many short notes, some long ones) around the average.
    const size = Math.max(300, Math.round(average * -Math.log(1 - random() * 0.999) * 0.98));
    const mtime = start + Math.floor(random() * span);
    const { title, text } = writer.note(size, i, mtime);
    const folder = writer.folders[Math.floor(random() * writer.folders.length)];
    let name = title.slice(0, 60);
    while (used.has(`${folder}/${name}`)) name = `${name} ${i}`;
    used.add(`${folder}/${name}`);
    // Through UTF-8 and back, as the store reads a file: one flat string.
    notes.push({ path: folder ? `${folder}/${name}.md` : `${name}.md`, text: decoder.decode(encoder.encode(text)), mtime });
  }
  return { notes, writer };
}

/** One large note of about the given size. */
export function generateLargeNote(bytes: number, seed = 7): string {
  const random = seededRandom(seed);
  const writer = new NoteWriter(random, new Vocabulary(random, 20_000));
  return decoder.decode(encoder.encode(writer.note(bytes, 0, Date.UTC(2025, 0, 1)).text));
}
