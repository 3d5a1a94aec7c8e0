// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { MemoryVaultStorage, jsonBytesInSteps, readJson, utf8Decode, writeJsonInSteps } from '../../src/vault';

describe('JSON written in steps', () => {
  const dated = { toJSON: () => '2026-01-05' };
  it.each([
    ['a snapshot-like record', { version: 1, index: { version: 1, notes: [{ meta: { id: 'a', body: 'текст "в кавычках"\n' }, plain: '', refs: [] }] }, meta: { 'a.md': { id: 'a', pinned: false } }, mtimes: { 'a.md': 5 } }],
    ['left-out and null-like values', { a: undefined, b: () => 1, c: [undefined, () => 1, Symbol('s'), NaN, Infinity], d: null, e: { f: undefined } }],
    ['values with toJSON at every depth', { when: dated, list: [dated, { deep: [dated] }] }],
    ['empty containers and a null prototype', { a: [], b: {}, c: Object.assign(Object.create(null) as object, { x: 1 }), d: [[[[]]]] }],
    ['keys that need escaping', { 'кл"ю\\ч\n': 1, '': [''] }],
    ['a top-level array', [1, 'два', [3, { четыре: 4 }], null]],
    ['a plain value', 'строка'],
    ['a Map, which has no JSON of its own', { m: new Map([[1, 2]]) }],
    ['a text longer than one block, in two- and four-byte characters', { s: 'ж😀'.repeat(800_000), t: ['ё'.repeat(3_000_000)] }],
  ])('makes the text JSON.stringify makes: %s', async (_name, value) => {
    expect(utf8Decode(await jsonBytesInSteps(value))).toBe(JSON.stringify(value));
  });

  it('gives the thread back between steps, and the file reads back whole', async () => {
    const notes = Array.from({ length: 3000 }, (_, n) => ({ meta: { id: `n${n}`, body: `заметка ${n} `.repeat(20) }, plain: 'текст', refs: [] }));
    const value = { version: 1, index: { version: 1, notes }, meta: {}, mtimes: {} };
    let pauses = 0;
    const storage = new MemoryVaultStorage();
    await writeJsonInSteps(storage, '.pernoka/index.json', value, { stepMs: 0, pause: async () => void pauses++ });
    expect(pauses).toBeGreaterThan(1000);
    expect(await readJson(storage, '.pernoka/index.json')).toEqual(value);
  });
});
