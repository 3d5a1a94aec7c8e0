// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { normalizeSearchText } from '../../src/search/normalize';
import type { NoteRecord } from '../../src/model';
import { packOneByte, packedNeedle, unpackOneByte } from '../../src/search/one-byte';
import { bodyHead, packBody } from '../../src/search/packed-body';

/** Normalised texts, and whether they can be packed. */
const TEXTS: [string, string, boolean][] = [
  ['Russian with its punctuation', 'Ёлка — «ЁЖИК» и… „кавычки“ ‘одинарные’ № 5 • пункт −1 и‑так', true],
  ['Russian with Latin letters and digits', 'Проект Alpha, шаг 2: сроки_в мае', true],
  ['every letter а…я', 'абвгдежзийклмнопрстуфхцчшщъыьэюя', true],
  ['capitals, ё and Latin-1 signs', 'ЁЛКА Москва ёж © 5° ½ «да»', true],
  ['nothing beyond Latin-1 (a byte per character already)', 'plain ascii text, naïve café', false],
  ['a Latin-1 letter that a Russian letter stands for', 'слово é', false],
  ['a control character that a mark stands for', 'слово \u0085 конец', false],
  ['a Ukrainian letter', 'їжак і ґанок', false],
  ['Greek', 'οδος и слово', false],
  ['characters outside the plane', 'лиса 🦊', false],
  ['empty', '', false],
];

describe('normalised texts at a byte per character', () => {
  it.each(TEXTS)('packs one to one where it can: %s', (_, text, packable) => {
    const normalized = normalizeSearchText(text);
    const packed = packOneByte(normalized);
    expect(packed !== null).toBe(packable);
    if (packed === null) return;
    expect(packed.length).toBe(normalized.length);
    expect([...packed].every((ch) => ch.charCodeAt(0) < 256)).toBe(true);
    expect(unpackOneByte(packed)).toBe(normalized);
  });

  it('finds a packed needle at the offsets the needle has in the text, and no needle the text cannot hold', () => {
    const normalized = normalizeSearchText('Москва — столица. Ёж и ёлка; ежи… Cafe? Нет: только «ежи» 12');
    const packed = packOneByte(normalized)!;
    expect(packed).not.toBeNull();
    const needles = ['ежи', 'е', 'ж и', '— с', 'ежи…', '«ежи»', '12', 'москва', 'é', 'café', 'ї', '🦊', '\u0085', 'ß', 'столица.', 'x'];
    for (const needle of needles) {
      const inPacked = packedNeedle(needle);
      const at = normalized.indexOf(needle);
      expect([needle, inPacked === null ? -1 : packed.indexOf(inPacked)]).toEqual([needle, at]);
      if (inPacked !== null) expect([needle, packed.lastIndexOf(inPacked)]).toEqual([needle, normalized.lastIndexOf(needle)]);
    }
  });
});

describe('a record whose body is kept packed', () => {
  const fields = () => ({ id: 'a', path: 'Папка/А.md', title: 'А', body: '# Ёлка\n\nТекст — «ёж» № 5', tags: ['x'], wordCount: 4 });

  it('reads, copies and writes out as the record with its text does, its fields in their order', () => {
    const plain = fields();
    const record = fields() as unknown as NoteRecord;
    packBody(record);
    expect(Object.getOwnPropertyDescriptor(record, 'body')?.get).toBeTypeOf('function');
    expect(record.body).toBe(plain.body);
    expect(JSON.stringify(record)).toBe(JSON.stringify(plain));
    expect(Object.keys(record)).toEqual(Object.keys(plain));
    expect([bodyHead(record, 6), bodyHead(record, 1000), bodyHead(plain as unknown as NoteRecord, 6)]).toEqual([plain.body.slice(0, 6), plain.body, plain.body.slice(0, 6)]);
    const copy = { ...record };
    expect(Object.getOwnPropertyDescriptor(copy, 'body')).toMatchObject({ value: plain.body, writable: true });
    expect(record).toEqual(plain);
    record.body = 'новый';
    expect(Object.getOwnPropertyDescriptor(record, 'body')).toMatchObject({ value: 'новый', writable: true, enumerable: true });
    expect(Object.keys(record)).toEqual(Object.keys(plain));
  });

  it('leaves a body as it is where packing cannot be done or gains nothing', () => {
    for (const body of ['ascii only', 'café и ёж', '🦊 лиса', '']) {
      const record = { ...fields(), body } as unknown as NoteRecord;
      packBody(record);
      expect(Object.getOwnPropertyDescriptor(record, 'body')).toMatchObject({ value: body, writable: true });
    }
  });
});
