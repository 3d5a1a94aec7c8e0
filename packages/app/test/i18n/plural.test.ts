import { pluralEn, pluralRu } from '../../src/i18n';

// (n, Russian form, English form)
const cases: [number, 'one' | 'few' | 'many', 'one' | 'other'][] = [
  [0, 'many', 'other'],
  [1, 'one', 'one'],
  [2, 'few', 'other'],
  [4, 'few', 'other'],
  [5, 'many', 'other'],
  [11, 'many', 'other'],
  [12, 'many', 'other'],
  [14, 'many', 'other'],
  [20, 'many', 'other'],
  [21, 'one', 'other'],
  [22, 'few', 'other'],
  [25, 'many', 'other'],
  [101, 'one', 'other'],
  [111, 'many', 'other'],
  [112, 'many', 'other'],
  [1.5, 'few', 'other'],
  [-1, 'one', 'other'],
  [-22, 'few', 'other'],
];

describe('plural rules', () => {
  it.each(cases)('%s → ru %s, en %s', (n, ru, en) => {
    expect(pluralRu(n, 'one', 'few', 'many')).toBe(ru);
    expect(pluralEn(n, 'one', 'other')).toBe(en);
  });
});
