// The viewer's width steps and crop limit, the search highlight and the chips that rewrite the query.
import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { stringsFor } from '../../../src/i18n';
import { parseQuery } from '../../../src/search';
import { fileKindOf } from '../../../src/screens/attachments/file-kinds';
import { highlightFragment } from '../../../src/screens/search/highlight';
import { filterDescriptions, toggleChip } from '../../../src/screens/search/query-chips';
import { cropApplies } from '../../../src/screens/viewer/ImageViewer';
import { viewerOpacity, widthStep } from '../../../src/screens/viewer/widths';

describe('widthStep', () => {
  it('steps down from the own size through every width and stays at the narrowest', () => {
    const seen: (number | null)[] = [];
    let width: number | null = null;
    for (let i = 0; i < 6; i++) seen.push((width = widthStep(width, -1)));
    expect(seen).toEqual([720, 560, 420, 320, 240, 240]);
  });
  it.each<[number | null, -1 | 1, number | null]>([
    [720, 1, null],
    [null, 1, null],
    [500, -1, 420],
    [500, 1, 720],
    [900, -1, 560],
  ])('%s by %i gives %s', (width, step, expected) => {
    expect(widthStep(width, step)).toBe(expected);
  });
  it('fades to 40 % over 240 px of drag', () => {
    expect([viewerOpacity(0), viewerOpacity(120), viewerOpacity(480)]).toEqual([1, 0.7, expect.closeTo(0.4, 5)]);
  });
  it('applies no crop narrower or lower than 2 %', () => {
    expect([
      cropApplies({ x: 0, y: 0, width: 0.01, height: 0.9 }),
      cropApplies({ x: 0, y: 0, width: 0.5, height: 0.019 }),
      cropApplies({ x: 0, y: 0, width: 0.02, height: 0.02 }),
      cropApplies(null),
    ]).toEqual([false, false, true, false]);
  });
  it.each([
    ['голос.MP3', 'audio'],
    ['doc.pdf', 'other'],
    ['Снимок.HEIC', 'image'],
    ['noextension', 'other'],
  ])('%s is of the %s kind', (name, kind) => {
    expect(fileKindOf(name)).toBe(kind);
  });
});

describe('highlightFragment', () => {
  it('returns the text itself without ranges', () => {
    expect(highlightFragment('plain', [])).toBe('plain');
  });
  it('marks each range as an element and keeps markup in the text as text', () => {
    const { container } = render(<p>{highlightFragment('a <b>x</b> c x', [[3, 4], [13, 14]])}</p>);
    expect([...container.querySelectorAll('mark.pa-hit__mark')].map((m) => m.textContent)).toEqual(['b', 'x']);
    expect(container.querySelector('b')).toBeNull();
    expect(container.textContent).toBe('a <b>x</b> c x');
  });
});

describe('search chips', () => {
  const strings = stringsFor('ru');
  it.each<[string, Parameters<typeof toggleChip>[1], string]>([
    ['a second tag replaces the first', { kind: 'tag', value: 'дом' }, 'план tag:дом has:todo'],
    ['the active tag removes every tag filter', { kind: 'tag', value: 'работа' }, 'план has:todo'],
    ['the active content value removes the content filter', { kind: 'has', value: 'todo' }, 'план tag:работа tag:отчёт'],
    ['another content value replaces it', { kind: 'has', value: 'link' }, 'план tag:работа tag:отчёт has:link'],
  ])('%s', (_, chip, expected) => {
    expect(toggleChip(parseQuery('план tag:работа tag:отчёт has:todo'), chip)).toBe(expected);
  });
  it('describes tag, folder, content and one period in that order', () => {
    const query = parseQuery('after:2026-01-01 has:image folder:Дом tag:план before:2026-02-01');
    expect(filterDescriptions(query, strings)).toEqual(['Тег: #план', 'Папка: Дом', 'Содержит: картинку', 'Период']);
  });
});
