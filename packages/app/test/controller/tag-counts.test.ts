// @vitest-environment node
// The tag counts of the state's lists: over random saves, new and removed notes and encrypted ones,
// always the index's own counts, and the index asked only when some note's tags may have changed.
import { describe, expect, it } from 'vitest';
import { TagCounts } from '../../src/controller/tag-counts';
import type { NoteRecord } from '../../src/model';
import { SearchIndex } from '../../src/search';
import { record } from '../search/fixtures';
import { seededRandom } from '../seeded-random';

function random(seed: number) {
  const next = seededRandom(seed);
  return (n: number) => Math.floor(next() * n);
}

const TAGS = ['дом', 'работа', 'работа/отчёты', 'идеи', 'Идеи', 'книги', 'a', 'b'];

describe('TagCounts', () => {
  it.each([1, 2, 3, 4])('equals the index over random changes (seed %i)', (seed) => {
    const rnd = random(seed);
    const index = new SearchIndex();
    let serial = 0;
    const note = (path = `n${serial++}.md`, id?: string): NoteRecord => {
      const tags = Array.from({ length: rnd(3) }, () => TAGS[rnd(TAGS.length)]!);
      return record(path, `# ${path}\n\nтекст ${tags.map((tag) => `#${tag}`).join(' ')}`, {
        ...(id !== undefined ? { id } : {}),
        ...(rnd(8) === 0 ? { encrypted: true } : {}),
      });
    };
    for (let i = 0; i < 30; i++) index.add(note());
    const counts = new TagCounts();
    let asked = 0;
    const count = () => {
      asked++;
      return index.tagFrequencies();
    };
    let skipped = 0;
    for (let step = 0; step < 200; step++) {
      const all = index.all;
      const pick = all[rnd(all.length)]!;
      const roll = rnd(6);
      // Mostly saves that keep the tags (a new record of the same note), as typing does.
      if (roll <= 2) index.update({ ...pick, snippet: `правка ${step}` });
      else if (roll === 3) index.update(note(pick.path, pick.id));
      else if (roll === 4) index.remove(pick.id);
      else index.add(note());
      const before = asked;
      expect(counts.of(index.all, count), `step ${step}`).toEqual(index.tagFrequencies());
      if (asked === before) skipped++;
    }
    expect(skipped).toBeGreaterThan(50);
  });

  it.each<[string, (record: NoteRecord) => NoteRecord, boolean]>([
    ['the same tags', (note) => ({ ...note, snippet: 'другое' }), false],
    ['a tag more', (note) => ({ ...note, tags: [...note.tags, 'новый'] }), false],
    ['a tag less', (note) => ({ ...note, tags: note.tags.slice(1) }), false],
    ['a tag written otherwise (one key)', (note) => ({ ...note, tags: [...note.tags, 'ДОМ'] }), false],
    ['the tags reordered', (note) => ({ ...note, tags: [...note.tags].reverse() }), false],
    ['now encrypted', (note) => ({ ...note, encrypted: true }), false],
    // The new tag and "дом\u00ad" tie in both keys: only the index knows their order.
    ['a tag equal to another to the collator', (note) => ({ ...note, tags: [...note.tags, 'идеи\u00ad'] }), true],
  ])('a note saved with %s: the index is asked again: %s', (_, edit, asks) => {
    const index = new SearchIndex();
    index.add(record('a.md', '# a\n\n#дом #работа'));
    index.add(record('b.md', '# b\n\n#дом #идеи'));
    const counts = new TagCounts();
    let asked = 0;
    const count = () => (asked++, index.tagFrequencies());
    const before = counts.of(index.all, count);
    index.update(edit(index.all[0]!));
    const after = counts.of(index.all, count);
    expect(after).toEqual(index.tagFrequencies());
    expect(asked).toBe(asks ? 2 : 1);
    // Counts that stayed keep the list the state holds.
    if (JSON.stringify(after) === JSON.stringify(before)) expect(after).toBe(before);
  });

  it('asks the index again while two tags of one count are equal to the collator', () => {
    const index = new SearchIndex();
    // A soft hyphen is ignored by the collator: the two tags sort as equals, in the index's own order.
    index.add(record('a.md', '# a', { tags: ['до\u00adм'] }));
    index.add(record('b.md', '# b', { tags: ['дом'] }));
    const counts = new TagCounts();
    let asked = 0;
    const count = () => (asked++, index.tagFrequencies());
    counts.of(index.all, count);
    index.update({ ...index.all[0]!, snippet: 'другое' });
    expect(counts.of(index.all, count)).toEqual(index.tagFrequencies());
    expect(asked).toBe(2);
  });
});
