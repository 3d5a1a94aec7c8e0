// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { SearchIndex, buildFragments, normalizeSearchText, parseQuery } from '../../src/search';
import { encryptedRecord, record } from './fixtures';
import { seededRandom } from '../seeded-random';

const NOW = Date.UTC(2025, 4, 15, 12);
const DAY = 86_400_000;

function vault(mode: 'speed' | 'memory' = 'speed'): SearchIndex {
  const index = new SearchIndex(mode);
  index.rebuild([
    record('Работа/План.md', '# План проекта\n\nПроект: сроки и задачи. Проектирование, проект, проект.\n\n- [ ] позвонить #работа/срочно', {
      updatedAt: NOW - 2 * DAY,
    }),
    record('Работа/Отчёт.md', '# Отчёт\n\nЁлки и палки. Итоги квартала.\n\n#работа', { updatedAt: NOW - 10 * DAY }),
    record('Дом/Покупки.md', '# Покупки\n\nМолоко, хлеб, ёлочные игрушки. ![фото](Images/a.png) [[План]]', { updatedAt: NOW }),
    record('inbox.md', 'No title here, just a quick brown fox. See [plan](Работа/План.md) #работатут', { updatedAt: NOW - DAY }),
    encryptedRecord('Секреты/Проект икс.md.enc', { updatedAt: NOW }),
  ]);
  return index;
}

const ids = (hits: { note: { path: string } }[]) => hits.map((hit) => hit.note.path);
const search = (index: SearchIndex, text: string, limit?: number) => index.search(parseQuery(text, NOW), limit);

describe.each(['speed', 'memory'] as const)('SearchIndex in %s mode', (mode) => {
  it('matches words as prefixes in titles and text, ё as е, any case', () => {
    const index = vault(mode);
    expect(ids(search(index, 'проект'))).toEqual(['Работа/План.md', 'Секреты/Проект икс.md.enc']);
    expect(ids(search(index, 'ЁЛ'))).toEqual(['Дом/Покупки.md', 'Работа/Отчёт.md']);
    expect(ids(search(index, 'ЕЛК'))).toEqual(['Работа/Отчёт.md']);
    expect(ids(search(index, 'итоги квартал'))).toEqual(['Работа/Отчёт.md']);
    expect(ids(search(index, 'отчет итоги'))).toEqual(['Работа/Отчёт.md']);
    expect(search(index, 'молоко нет')).toEqual([]);
  });

  it('scores a prefix in the title and three times in the text as 12.3', () => {
    const index = new SearchIndex(mode);
    index.add(record('a.md', '# Кошки\n\nкошки, кошки'));
    const [hit] = search(index, 'кошк');
    expect(hit.score).toBe(12.3);
    expect(index.candidatesForTerm('кошк')).toEqual({
      title: new Set(['id:a.md']),
      body: new Map([['id:a.md', 1.5]]),
      matched: ['кошки'],
    });
  });

  it('needs phrases as substrings and scores them', () => {
    const index = vault(mode);
    const [title] = search(index, '"план проекта"');
    expect(title.score).toBe(20);
    const [text] = search(index, '"brown fox"');
    expect(text.note.path).toBe('inbox.md');
    expect(text.score).toBe(6);
    expect(search(index, '"fox brown"')).toEqual([]);
    // A phrase may begin and end inside words.
    expect(ids(search(index, '"own fox"'))).toEqual(['inbox.md']);
    expect(ids(search(index, '"quick bro"'))).toEqual(['inbox.md']);
    expect(ids(search(index, '"k brown f"'))).toEqual(['inbox.md']);
    expect(search(index, '"quick fox"')).toEqual([]);
  });

  it('excludes notes by term or substring', () => {
    const index = vault(mode);
    expect(ids(search(index, 'работ -позвонить'))).toEqual(['inbox.md', 'Работа/Отчёт.md']);
    expect(ids(search(index, 'работ -вартал -brown'))).toEqual(['Работа/План.md']);
  });

  it('filters by tag, folder, dates and content', () => {
    const index = vault(mode);
    expect(ids(search(index, 'tag:работа'))).toEqual(['Работа/План.md', 'Работа/Отчёт.md']);
    expect(ids(search(index, 'тег:#Работа/Срочно'))).toEqual(['Работа/План.md']);
    expect(ids(search(index, 'папка:работа'))).toEqual(['Работа/План.md', 'Работа/Отчёт.md']);
    expect(ids(search(index, 'folder:Раб'))).toEqual([]);
    expect(ids(search(index, 'до:вчера'))).toEqual(['Работа/План.md', 'Работа/Отчёт.md']);
    expect(ids(search(index, 'после:сегодня'))).toEqual(['Дом/Покупки.md']);
    expect(ids(search(index, 'has:image'))).toEqual(['Дом/Покупки.md']);
    expect(ids(search(index, 'has:todo has:link'))).toEqual([]);
    expect(ids(search(index, 'has:file'))).toEqual(['inbox.md']);
    expect(search(index, 'has:image')[0].score).toBe(1);
  });

  it('puts encrypted notes matched by file name last, without fragments', () => {
    const index = vault(mode);
    const hits = search(index, 'икс');
    expect(hits).toHaveLength(1);
    expect(hits[0]).toMatchObject({ score: 0, encryptedPlaceholder: true, fragments: [] });
    expect(ids(search(index, 'проект', 1))).toEqual(['Работа/План.md']);
  });

  it('builds fragments lazily from the needles', () => {
    const index = vault(mode);
    const [hit] = search(index, 'сроки');
    expect({ ...hit }.fragments).toBe(hit.fragments);
    expect(hit.fragments).toEqual([{ text: 'План проекта Проект: сроки и задачи. Проектирование, проект, проект…', ranges: [[21, 26]] }]);
  });
});

describe('fragments', () => {
  const plain = `${'word '.repeat(30)}Target here and target again. ${'more '.repeat(40)}late target${' tail'.repeat(30)}`;
  const normalized = normalizeSearchText(plain);

  it('highlights word starts, shares windows and stops at three fragments', () => {
    const fragments = buildFragments(plain, normalized, ['target', 'here', '']);
    expect(fragments).toHaveLength(2);
    expect(fragments[0].text.startsWith('…')).toBe(true);
    expect(fragments[0].ranges.map(([s, e]) => fragments[0].text.slice(s, e))).toEqual(['Target', 'here']);
    expect(buildFragments(plain, normalized, ['arget'])).toEqual([]);
    const many = 'x y '.repeat(10) + Array.from({ length: 10 }, (_, i) => `hit${' filler'.repeat(20)} ${i}`).join(' ');
    expect(buildFragments(many, many, ['hit'])).toHaveLength(3);
    expect(buildFragments('', '', ['a'])).toEqual([]);
  });
});

describe('index contents', () => {
  it('answers lookups, tags, folders and terms', () => {
    const index = vault();
    expect(index.size).toBe(5);
    expect(index.byPathLookup('./Работа//План.md')?.title).toBe('План проекта');
    expect(index.byTag('работа').map((note) => note.path)).toEqual(['Работа/План.md', 'Работа/Отчёт.md']);
    expect(index.byTag('работа/срочно')).toHaveLength(1);
    expect(index.byFolder('Работа')).toHaveLength(2);
    expect(index.byFolder('')).toHaveLength(5);
    expect(index.tagFrequencies()).toEqual([
      { tag: 'работа', count: 1 },
      { tag: 'работа/срочно', count: 1 },
      { tag: 'работатут', count: 1 },
    ]);
    const terms = index.terms();
    expect([...terms].sort((a, b) => (a < b ? -1 : 1))).toEqual(terms);
    expect(index.prefixTerms('проект')).toEqual(['проект', 'проекта', 'проектирование']);
    expect(index.prefixTerms('яяя')).toEqual([]);
    expect(index.prefixTerms('п', 2)).toHaveLength(2);
  });

  it('finds backlinks by title, stem, path and relative link', () => {
    const index = vault();
    const plan = index.byPathLookup('Работа/План.md')!;
    expect(index.backlinks(plan.id).map((note) => note.path)).toEqual(['Дом/Покупки.md', 'inbox.md']);
    index.add(record('Дом/Ссылки.md', '[[Работа/План]] [[план проекта]] [x](../Работа/План.md)', { updatedAt: NOW + 1 }));
    expect(index.backlinks(plan.id)[0].path).toBe('Дом/Ссылки.md');
    expect(index.backlinks('missing')).toEqual([]);
  });

  it('drops the entry of an old id when a note keeps its path under a new id', () => {
    const index = new SearchIndex();
    index.add(record('a.md', '---\nid: first\n---\nunique words'));
    index.update(record('a.md', '---\nid: second\n---\nunique words'));
    expect(index.size).toBe(1);
    expect(index.get('first')).toBeUndefined();
    expect(index.search(parseQuery('unique')).map((hit) => hit.note.id)).toEqual(['second']);
    expect(index.toJSON().notes.map((note) => note.meta.id)).toEqual(['second']);
  });

  it('keeps one entry per id, so a snapshot never holds an id twice', () => {
    const index = new SearchIndex();
    // Two files with one front-matter id: the store hands the second its service id; the index is keyed by id.
    index.rebuild([record('a.md', '---\nid: same\n---\nfirst'), record('b.md', '---\nid: same\n---\nsecond')]);
    expect(index.all.map((note) => note.path)).toEqual(['b.md']);
    expect(index.byPathLookup('a.md')).toBeUndefined();
    expect(index.toJSON().notes).toHaveLength(1);
    index.add(record('a.md', 'first', { id: 'service-id-of-a' }));
    expect(index.toJSON().notes.map((note) => note.meta.id)).toEqual(['same', 'service-id-of-a']);
  });

  it('keeps its term table exact through many new and dropped terms', () => {
    const index = new SearchIndex();
    const live = new Map<string, string>();
    const random = seededRandom(7);
    const next = () => Math.floor(random() * 2 ** 31);
    for (let step = 0; step < 3000; step++) {
      const n = next() % 300;
      if (next() % 4 === 0) {
        index.remove(`id:n${n}.md`);
        live.delete(`n${n}`);
      } else {
        const words = Array.from({ length: 5 }, () => `w${next() % 5000}`).join(' ');
        index.update(record(`n${n}.md`, words));
        live.set(`n${n}`, words);
      }
    }
    const expected = new Set([...live.values()].flatMap((words) => words.split(' ')));
    expect(new Set(index.terms().filter((term) => term.startsWith('w')))).toEqual(new Set([...expected].filter((term) => term.startsWith('w'))));
    for (const word of [...expected].filter((term) => term.startsWith('w')).slice(0, 50)) {
      const holders = [...live.entries()].filter(([, words]) => words.split(' ').includes(word)).map(([name]) => `id:${name}.md`);
      expect(index.candidatesForTerm(word).body.size).toBeGreaterThanOrEqual(holders.length);
      expect([...index.candidatesForTerm(word).body.keys()].filter((id) => holders.includes(id)).sort()).toEqual(holders.sort());
    }
  });

  it('keeps postings exact through many updates and removals', () => {
    const index = new SearchIndex();
    for (let round = 0; round < 30; round++) {
      for (let n = 0; n < 10; n++) index.update(record(`n${n}.md`, `# N${n}\n\nround${round} common shared${n % 3}`));
    }
    expect(index.search(parseQuery('round29')).length).toBe(10);
    expect(index.search(parseQuery('round28')).length).toBe(0);
    expect(index.prefixTerms('round')).toEqual(['round29']);
    expect(index.search(parseQuery('common shared1')).length).toBe(3);
    for (let n = 0; n < 10; n++) index.remove(`id:n${n}.md`);
    expect(index.size).toBe(0);
    expect(index.terms()).toEqual([]);
    expect(index.tagFrequencies()).toEqual([]);
  });

  it('round-trips its snapshot and refuses another version or shape', () => {
    const index = vault();
    const json = JSON.parse(JSON.stringify(index.toJSON()));
    const loaded = new SearchIndex('memory');
    expect(loaded.loadSnapshot(json)).toBe(true);
    expect(loaded.all.map((note) => note.id)).toEqual(index.all.map((note) => note.id));
    expect(ids(loaded.search(parseQuery('проект', NOW)))).toEqual(ids(index.search(parseQuery('проект', NOW))));
    expect(loaded.backlinks(loaded.byPathLookup('Работа/План.md')!.id)).toHaveLength(2);

    for (const bad of [null, [], { version: 2, notes: [] }, { version: 1 }, { version: 1, notes: {} }]) {
      expect(index.loadSnapshot(bad)).toBe(false);
      expect(index.size).toBe(5);
    }
    const twice = { version: 1, notes: [json.notes[0], json.notes[0]] };
    expect(new SearchIndex().loadSnapshot(twice)).toBe(false);
    expect(new SearchIndex().loadSnapshot({ version: 1, notes: [json.notes[0], { meta: {} }] })).toBe(false);
  });

  it('derives the plain text from the body in memory mode', () => {
    const speed = vault('speed');
    const memory = vault('memory');
    for (const [id, entry] of memory.notes) expect(entry.plain).toBe(speed.notes.get(id)!.plain);
    expect(JSON.stringify(memory.toJSON())).toBe(JSON.stringify(speed.toJSON()));
  });

  it('switches modes without changing results', () => {
    const index = vault('speed');
    const before = search(index, '"ёлочные игрушки"').map((hit) => [hit.note.path, hit.score, hit.fragments]);
    index.setMode('memory');
    expect(index.indexMode).toBe('memory');
    expect([...index.notes.values()].every((entry) => entry.normalized === null)).toBe(true);
    expect(search(index, '"ёлочные игрушки"').map((hit) => [hit.note.path, hit.score, hit.fragments])).toEqual(before);
  });

  it('matches every note with score 1 for an empty query', () => {
    const hits = vault().search(parseQuery(''));
    expect(hits.map((hit) => hit.score)).toEqual([1, 1, 1, 1]);
  });
});
