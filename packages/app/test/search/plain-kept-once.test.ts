// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { NoteRecord } from '../../src/model';
import { SearchIndex, parseQuery, type SearchSnapshot } from '../../src/search';
import { markupOf, withMarkup } from '../../src/search/body-markup';
import { caseChangesOf, plainOfRecord, withCaseChanges } from '../../src/search/entry';
import { bodyHead } from '../../src/search/packed-body';
import { normalizeSearchText } from '../../src/search/normalize';
import { encryptedRecord, record } from './fixtures';

const NOW = Date.UTC(2025, 4, 15, 12);

/** Texts whose normalised form differs from them in every way normalising knows. */
const TEXTS: [string, string][] = [
  ['empty', ''],
  ['nothing to change', 'уже строчные буквы, digits 123 и знаки.'],
  ['capitals and ё', 'Ёлка и ЁЛКА, Москва — Ёж. Ещё раз: ЁЖИК'],
  ['a word in capitals at the very end', 'конец СЛОВА'],
  ['Greek with a final sigma', 'ΟΔΟΣ ΣΟΦΙΑΣ και Σ'],
  ['a dotted capital I (its lower case is longer)', 'İstanbul İzmir и Иван'],
  ['characters outside the plane', '🦊 Fox 𐐀𐐁 and 𝔄 ok'],
  ['only a capital', 'Я'],
];

describe('the plain text put together from its normalised form', () => {
  it.each(TEXTS)('gives the text back exactly: %s', (_, text) => {
    const normalized = normalizeSearchText(text);
    expect(normalized.length).toBe(text.length);
    const changes = caseChangesOf(text, normalized);
    expect(withCaseChanges(normalized, changes)).toBe(text);
    // The start of the text from the start of its normalised form.
    for (const length of [0, 1, 4, text.length - 1]) expect(withCaseChanges(normalized.slice(0, Math.max(0, length)), changes)).toBe(text.slice(0, Math.max(0, length)));
  });
});

/** Bodies whose plain text leaves out something of every kind (the text is the body after its front matter). */
const BODIES: [string, string][] = [
  ['no markup at all', 'просто текст\nв две строки'],
  ['front matter and a heading', '---\nid: a1\ntags: [x]\n---\n# Заголовок\n\nТекст **жирный** и *курсив*.'],
  ['links of every kind', 'См. [[План|план]], [[#Раздел]], [[Отчёт]] и [текст](a/b.md#x), ![Фото](i.png), <span>тег</span> `код`'],
  ['lists, tasks, quotes and a table', '- пункт\n  - [x] сделано\n1. первый\n> цитата\n\n| a | b |\n|---|---|\n| 1 | 2 |'],
  ['fences and a thematic break', '```ts\nconst a = 1;\n```\n\n---\n~~~\nкод\n~~~\nконец'],
  ['line breaks with carriage returns', '# Заголовок\r\n\r\n**Текст**\r\n'],
  ['markup only', '---\nid: x\n---\n'],
  ['empty', ''],
];

describe('the body put together from its plain text', () => {
  it.each(BODIES)('gives the body back whole and by its first characters: %s', (_, body) => {
    const plain = plainOfRecord({ body } as NoteRecord);
    const markup = markupOf(plain, body)!;
    expect(markup).not.toBeNull();
    expect(withMarkup(plain, markup)).toBe(body);
    for (const length of [0, 1, 5, 17, 40, body.length, body.length + 3]) expect(withMarkup(plain.slice(0, Math.max(length, 0)), markup, length)).toBe(body.slice(0, length));
  });

  it('tells a plain text that is not the body with pieces taken out', () => {
    expect([markupOf('abc', 'ab'), markupOf('ba', 'abc'), markupOf('abd', 'abc')]).toEqual([null, null, null]);
  });

  it('keeps the pieces of a long body and of long pieces', () => {
    const long = `---\nnote: ${'ё'.repeat(300)}\n---\n${'**слово** [[ссылка|текст]] '.repeat(2000)}`;
    const plain = plainOfRecord({ body: long } as NoteRecord);
    expect(withMarkup(plain, markupOf(plain, long)!)).toBe(long);
  });
});

/** Notes of every kind a search reads: front matter, code, links, math, tables, capitals, encrypted ones. */
function notes(): NoteRecord[] {
  const out = [
    record('Работа/План.md', '---\ntitle: План\ntags: [работа, Q3]\n---\n# План ПРОЕКТА\n\nПроект: сроки. Ёлки и ЁЛКИ.\n\n- [ ] Позвонить Ивану #Работа/Срочно', {
      updatedAt: NOW,
    }),
    record('Код.md', '# Код\n\n```ts\nconst Project = new Map(); // TODO Fix\n```\n\nИнлайн `Project.Get()` и текст Project.', { updatedAt: NOW - 1 }),
    record('Ссылки.md', 'См. [[План]] и [Отчёт](Работа/Отчёт.md), https://Example.COM/Путь?Q=1 и ![Фото](Images/A.png)', {
      updatedAt: NOW - 2,
    }),
    record('Греция.md', '# ΟΔΟΣ\n\nΣΟΦΙΑΣ και İstanbul: Проект 🦊 Fox 𐐀 Ёж', { updatedAt: NOW - 3 }),
    record('Таблица.md', '| Проект | Срок |\n|---|---|\n| Альфа | Май |\n\n$$E = MC^2$$ и сноска[^1]\n\n[^1]: Сноска ПРО проект.', {
      updatedAt: NOW - 4,
    }),
    record('Пустая.md', '---\nid: empty-one\n---\n', { updatedAt: NOW - 5 }),
    encryptedRecord('Тайное/Проект.md.enc', { updatedAt: NOW }),
  ];
  for (let n = 0; n < 30; n++) out.push(record(`Gen/n${n}.md`, `# Заметка ${n}\n\nПроект Альфа, ЁЛКА ${n} и Fox-${n}.`, { updatedAt: NOW - 10 - n }));
  return out;
}

const QUERIES = ['проект', 'ёлк', 'fox', 'project', 'Ивану', '"проект сроки"', '"ёлки и ёлки"', 'проект -альфа', 'σοφ', 'istanbul', 'ΟΔΟΣ', 'сноска', 'альфа -fox', 'tag:работа', '"mc^2"', 'example'];

/** What a caller sees: hits with their scores and fragments, and the snapshot. */
function observe(index: SearchIndex) {
  return {
    hits: QUERIES.map((text) => index.search(parseQuery(text, NOW)).map((hit) => [hit.note.id, hit.score, hit.fragments, hit.encryptedPlaceholder])),
    snapshot: JSON.stringify(index.toJSON()),
  };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('a note whose plain text is kept once', () => {
  it('answers searches, fragments and its snapshot as the text derived from the body does', () => {
    // "memory" mode keeps no text and derives the plain text from the body whenever it is read.
    const derived = new SearchIndex('memory');
    derived.rebuild(notes());
    const kept = new SearchIndex('speed');
    kept.rebuild(notes());
    kept.terms();
    const want = observe(derived);
    expect(observe(kept)).toEqual(want);
    // The snapshot holds each note's plain text as its body gives it.
    const snapshot = JSON.parse(want.snapshot) as SearchSnapshot;
    expect(snapshot.notes.map((note) => note.plain)).toEqual(notes().map(plainOfRecord));
    expect(snapshot.notes.some((note) => /[А-ЯЁ]/.test(note.plain))).toBe(true);
  });

  it('answers the same while the postings of a snapshot load are still being made, and after', () => {
    vi.useFakeTimers();
    const source = new SearchIndex();
    source.rebuild(notes());
    const snapshot = JSON.parse(JSON.stringify(source.toJSON())) as SearchSnapshot;
    const built = new SearchIndex();
    built.loadSnapshot(JSON.parse(JSON.stringify(snapshot)));
    built.terms();
    const want = observe(built);

    const loading = new SearchIndex();
    loading.loadSnapshot(snapshot);
    // A few background steps: some notes hold their normalised form by now, others still the text as loaded.
    let clock = 0;
    const spy = vi.spyOn(performance, 'now').mockImplementation(() => (clock += 3));
    try {
      for (let i = 0; i < 4; i++) vi.advanceTimersToNextTimer();
    } finally {
      spy.mockRestore();
    }
    expect(loading.postingsPending).toBe(true);
    expect(observe(loading)).toEqual(want);
    loading.terms();
    expect(observe(loading)).toEqual(want);
  });

  it('answers the same once its texts are packed, and its records read as they were added', () => {
    vi.useFakeTimers();
    const derived = new SearchIndex('memory');
    derived.rebuild(notes());
    const want = observe(derived);
    const kept = new SearchIndex('speed');
    kept.rebuild(notes());
    kept.terms();
    kept.update(record('Код.md', '# Код\n\nНовый ТЕКСТ — Project', { updatedAt: NOW }));
    derived.update(record('Код.md', '# Код\n\nНовый ТЕКСТ — Project', { updatedAt: NOW }));
    vi.runAllTimers();
    // Russian notes now keep their bodies (and normalised texts) at a byte per character.
    const packed = kept.all.filter((note) => Object.getOwnPropertyDescriptor(note, 'body')?.get !== undefined);
    expect(packed.map((note) => note.path)).toContain('Работа/План.md');
    expect(packed.map((note) => note.path)).toContain('Код.md');
    expect(kept.all).toEqual(derived.all);
    expect(observe(kept)).toEqual(observe(derived));
    expect(observe(kept).snapshot).not.toBe(want.snapshot);
  });

  it('keeps its text through a switch of the mode and an update', () => {
    vi.useFakeTimers();
    const index = new SearchIndex('speed');
    index.rebuild(notes());
    index.terms();
    vi.runAllTimers();
    const bodies = notes().map((note) => note.body);
    // Every body is put together now (from the plain text kept), whether or not it packs at a byte per character.
    expect(index.all.filter((note) => Object.getOwnPropertyDescriptor(note, 'body')?.get === undefined).map((note) => note.path)).toEqual(['Тайное/Проект.md.enc']);
    expect(index.all.map((note) => note.body)).toEqual(bodies);
    expect(index.all.map((note) => bodyHead(note, 9))).toEqual(bodies.map((body) => body.slice(0, 9)));
    index.setMode('memory');
    expect(index.all.map((note) => note.body)).toEqual(bodies);
    index.setMode('speed');
    index.update(record('Код.md', '# Код\n\nНовый ТЕКСТ Project', { updatedAt: NOW }));
    const again = new SearchIndex('memory');
    again.rebuild(notes());
    again.update(record('Код.md', '# Код\n\nНовый ТЕКСТ Project', { updatedAt: NOW }));
    expect(observe(index)).toEqual(observe(again));
  });
});
