// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { MemoryVaultStorage, parseJsonInParts, readJsonInParts, utf8Encode, type ReadHint } from '../../src/vault';

/** The text cut into parts of `size` characters (the last one shorter). */
function cut(text: string, size: number): string[] {
  const out: string[] = [];
  for (let at = 0; at < text.length; at += size) out.push(text.slice(at, at + size));
  return out;
}

async function* slowly(parts: string[]): AsyncGenerator<string> {
  for (const part of parts) {
    await Promise.resolve();
    yield part;
  }
}

const snapshotLike = JSON.stringify({
  version: 1,
  index: {
    version: 1,
    notes: [
      { meta: { id: 'a', path: 'Папка/А.md', tags: ['x', 'y'], body: '# А\n\n"кавычки" и \\ и \\"', n: -1.5e3 }, plain: 'А', refs: [] },
      { meta: { id: 'b', path: 'Б.md', tags: [], body: '😀 ё\u2028\t', ok: true, none: null }, plain: '', refs: ['а', 'б'] },
    ],
  },
  meta: { 'Б.md': { id: 'b', createdAt: 1, pinned: false } },
  mtimes: { 'Б.md': 1700000000000, 'Папка/А.md': 0 },
});

const valid: [string, string][] = [
  ['a snapshot', snapshotLike],
  ['one with blanks everywhere', ' \n{ "a" : [ 1 , { "b" : [ [ ] , { } ] } , "x" ] ,\t"c" : { } , "d":[]}\r\n'],
  ['a number at the very end', '12.5e-1'],
  ['a word at the top', ' true '],
  ['a string at the top', '"a\\"b\\\\"'],
  ['repeated keys (the last wins, at the place of the first)', '{"a":1,"b":{"k":1,"k":2},"a":3}'],
  ['the key "__proto__" as an own property', '{"__proto__":{"x":1},"o":{"__proto__":[1]}}'],
  ['deep containers', '[[[[[["tief",{"}":"]"}]]]]]]'],
  ['an empty array and object', '[[],{}]'],
];

const invalid: [string, string][] = [
  ['nothing', ''],
  ['blanks', '  '],
  ['a word', 'index'],
  ['cut off halfway', snapshotLike.slice(0, Math.floor(snapshotLike.length / 2))],
  ['without its last brace', snapshotLike.slice(0, -1)],
  ['text after the value', '{"a":1} x'],
  ['two values', '1 2'],
  ['a trailing comma in an array', '[1,2,]'],
  ['a trailing comma in an object', '{"a":1,}'],
  ['a missing colon', '{"a" 1}'],
  ['a key that is no string', '{a:1}'],
  ['a bad number', '[01]'],
  ['a bad deep value', '[[[[1,]]]]'],
  ['an unclosed deep string', '[[[["abc]]]]'],
  ['mismatched brackets deep down', '[[[[1}]]]'],
  ['a byte-order mark', '\uFEFF{}'],
];

describe('JSON read from parts', () => {
  it.each(valid)('gives what JSON.parse gives, however the text is cut: %s', async (_, text) => {
    const expected = JSON.parse(text) as unknown;
    for (const size of [1, 2, 3, 7, 64, text.length + 1]) {
      const value = await parseJsonInParts(slowly(cut(text, size)), { stepMs: 0, pause: async () => undefined });
      expect(value).toStrictEqual(expected);
      expect(JSON.stringify(value)).toBe(JSON.stringify(expected));
    }
    expect(Object.getPrototypeOf(await parseJsonInParts([text]))).toBe(Object.getPrototypeOf(expected));
  });

  it.each(invalid)('rejects with a SyntaxError where JSON.parse throws: %s', async (_, text) => {
    expect(() => JSON.parse(text)).toThrow(SyntaxError);
    for (const size of [1, 5, text.length + 1]) {
      await expect(parseJsonInParts(slowly(cut(text, size)))).rejects.toThrow(SyntaxError);
    }
  });

  it('passes a failing part on as it is, and stops reading at a syntax error', async () => {
    const failure = new Error('piece lost');
    async function* failing() {
      yield '{"a":[1,';
      throw failure;
    }
    await expect(parseJsonInParts(failing())).rejects.toBe(failure);
    let closed = false;
    let asked = 0;
    async function* endless() {
      try {
        for (;;) {
          asked++;
          yield '[1}';
        }
      } finally {
        closed = true;
      }
    }
    await expect(parseJsonInParts(endless())).rejects.toThrow(SyntaxError);
    await Promise.resolve();
    expect(asked).toBe(1);
    expect(closed).toBe(true);
  });

  it('gives the thread back between steps of a long text', async () => {
    const text = JSON.stringify({ index: { notes: Array.from({ length: 500 }, (_, n) => ({ n, body: 'текст '.repeat(20) })) } });
    let pauses = 0;
    const value = await parseJsonInParts(cut(text, 1000), { stepMs: 0, pause: async () => void pauses++ });
    expect(value).toEqual(JSON.parse(text));
    expect(pauses).toBeGreaterThan(10);
  });
});

/** A memory storage that answers texts in parts of a few characters, or fails the last part once. */
class PartedStorage extends MemoryVaultStorage {
  failOnce = false;
  wholeReads = 0;
  override async read(path: string): Promise<Uint8Array | null> {
    this.wholeReads++;
    return super.read(path);
  }
  async readTextInParts(path: string, _hint?: ReadHint): Promise<AsyncIterable<string> | null> {
    const bytes = this.files.get(path)?.data;
    if (bytes === undefined) return null;
    const parts = cut(new TextDecoder().decode(bytes), 3);
    const storage = this;
    return (async function* () {
      for (const [at, part] of parts.entries()) {
        if (at === parts.length - 1 && storage.failOnce) {
          storage.failOnce = false;
          throw new Error('changed while read');
        }
        yield part;
      }
    })();
  }
}

describe('readJsonInParts', () => {
  it('answers null for a missing or unparsable file, the value otherwise, and reads a file whose parts failed again whole', async () => {
    const storage = new PartedStorage();
    storage.writeSync('ok.json', utf8Encode('{"a":[1,{"b":"в"}]}'));
    storage.writeSync('bad.json', utf8Encode('{"a":'));
    expect(await readJsonInParts(storage, 'none.json')).toBeNull();
    expect(await readJsonInParts(storage, 'bad.json')).toBeNull();
    expect(await readJsonInParts(storage, 'ok.json')).toEqual({ a: [1, { b: 'в' }] });
    expect(storage.wholeReads).toBe(0);
    storage.failOnce = true;
    expect(await readJsonInParts(storage, 'ok.json')).toEqual({ a: [1, { b: 'в' }] });
    expect(storage.wholeReads).toBe(1);
    // A storage without parts is read whole.
    const plain = new MemoryVaultStorage({ files: { 'x.json': '[1]' } });
    expect(await readJsonInParts(plain, 'x.json')).toEqual([1]);
  });
});
