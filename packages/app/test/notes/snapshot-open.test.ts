// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { parseQuery } from '../../src/search';
import { MemoryVaultStorage, STORE_INDEX_PATH, utf8Decode, utf8Encode } from '../../src/vault';
import { NoteStore } from '../../src/notes';
import { Clock, reopen } from './helpers';

/** The in-memory storage answering texts in parts of a few characters, as a large file arrives. */
class PartedStorage extends MemoryVaultStorage {
  partsRead = 0;
  async readTextInParts(path: string): Promise<AsyncIterable<string> | null> {
    const bytes = await this.read(path);
    if (bytes === null) return null;
    const text = utf8Decode(bytes);
    const storage = this;
    return (async function* () {
      for (let at = 0; at < text.length; at += 5) {
        storage.partsRead++;
        yield text.slice(at, at + 5);
      }
    })();
  }
}

/** Notes of every kind the index keeps text of: front matter, code, links, capitals, an encrypted one. */
const FILES: Record<string, string> = {
  'Работа/План.md': '---\ntitle: План\ntags: [работа]\n---\n# План ПРОЕКТА\n\nПроект: сроки. Ёлки и ЁЛКИ. [[Отчёт]]',
  'Работа/Отчёт.md': '# Отчёт\n\nИтоги квартала, см. [план](План.md). ΟΔΟΣ и İzmir 🦊',
  'Код.md': '# Код\n\n```ts\nconst Project = 1; // TODO\n```\n\nТекст Project.',
  'Тайное.md.enc': 'not opened',
};

const QUERIES = ['проект', 'ёлк', '"сроки ёлки"', 'project -todo', 'итоги', 'οδος', 'тайное'];

/** What the application sees of a store: its notes, search hits with their fragments, backlinks. */
function observe(store: NoteStore) {
  return {
    notes: store.notes().map((note) => [note.id, note.path, note.title, note.snippet, note.tags, note.encrypted]),
    hits: QUERIES.map((text) => store.index.search(parseQuery(text)).map((hit) => [hit.note.path, hit.score, hit.fragments, hit.encryptedPlaceholder])),
    backlinks: store.notes().map((note) => store.index.backlinks(note.id).map((other) => other.path)),
  };
}

describe('opening from the snapshot', () => {
  const damaged: [string, (text: string) => string][] = [
    ['fresh', (text) => text],
    ['cut off halfway', (text) => text.slice(0, Math.floor(text.length / 2))],
    ['cut off before its last brace', (text) => text.slice(0, -1)],
    ['not JSON', () => 'index'],
    ['of another version', (text) => text.replace('{"version":1', '{"version":2')],
    ['an element without its plain text', (text) => text.replace('"plain":', '"plan":')],
  ];

  const cases = damaged.flatMap(([what, damage]) => [
    [what, 'read whole', damage] as const,
    [what, 'read in parts', damage] as const,
  ]);

  it.each(cases)('gives the store a fresh open gives, from a snapshot %s (%s)', async (_, road, damage) => {
    const clock = new Clock();
    const storage = road === 'read whole' ? new MemoryVaultStorage({ now: clock.now, files: FILES }) : new PartedStorage({ now: clock.now, files: FILES });
    const store = await NoteStore.open(storage, { now: clock.now });
    const cold = observe(store);
    const written = new TextDecoder().decode(storage.files.get(STORE_INDEX_PATH)!.data);
    storage.writeSync(STORE_INDEX_PATH, utf8Encode(damage(written)));
    const again = await reopen(storage, clock);
    if (storage instanceof PartedStorage) expect(storage.partsRead).toBeGreaterThan(0);
    expect(observe(again)).toEqual(cold);
    // Searched once with postings still being made, then once they are all in.
    again.index.terms();
    expect(observe(again)).toEqual(cold);
    // The snapshot it writes holds what the first one held.
    await again.persist();
    expect(new TextDecoder().decode(storage.files.get(STORE_INDEX_PATH)!.data)).toBe(written);
  });
});
