import { describe, expect, it } from 'vitest';
import { crumbOf, imageWidthIn, isImageTarget, isWebAddress, splitDropped, titleFallbackOf } from '../../../src/screens/editor/editor-data';

describe('note editor screen: what it reads from names and targets', () => {
  it.each([
    ['https://x.ru/a.png', true, true],
    ['//cdn.example/pic.JPG?size=2#top', true, true],
    ['HTTP://x.ru', true, false],
    ['Images/снимок.png', false, true],
    ['Images/снимок.png?v=1', false, true],
    ['files/report.pdf', false, false],
    ['mailto:a@b.ru', false, false],
    ['png', false, false],
  ])('%s: web address %s, image %s', (target, web, image) => {
    expect(isWebAddress(target)).toBe(web);
    expect(isImageTarget(target)).toBe(image);
  });

  it('sets dropped notes apart from attachments, keeping the order of each', () => {
    const files = ['b.png', 'a.md', 'c.TXT', 'd.pdf', 'e.markdown', 'f.md.enc'].map((name) => ({ name }));
    const { notes, attachments } = splitDropped(files);
    expect(notes.map((f) => f.name)).toEqual(['a.md', 'c.TXT', 'e.markdown']);
    expect(attachments.map((f) => f.name)).toEqual(['b.png', 'd.pdf', 'f.md.enc']);
  });

  it.each([
    ['Plan.md', ''],
    ['Работа/Отчёты/Квартал.md', 'Работа / Отчёты'],
  ])('crumb of %s', (path, crumb) => expect(crumbOf(path)).toBe(crumb));

  it.each([
    ['Ideas.md', false, 'Ideas'],
    ['Ideas.md', true, ''],
    ['Папка/Без названия.md', false, ''],
    // A new note's free name beside an existing untitled one names only the file.
    ['Без названия 2.md', false, ''],
    ['Папка/Без названия 17.md.enc', false, ''],
    ['Без названия 2 план.md', false, 'Без названия 2 план'],
    ['Без названия второе.md', false, 'Без названия второе'],
    ['Secret.md.enc', false, 'Secret'],
  ])('title fallback of %s (has a title: %s)', (path, hasTitle, fallback) => {
    expect(titleFallbackOf(path, hasTitle, 'Без названия')).toBe(fallback);
  });

  it('reads the width of the first image of a target', () => {
    const text = '![a](x.png) ![b|320](y.png) ![c|640](y.png)';
    expect(imageWidthIn(text, 'y.png')).toBe(320);
    expect(imageWidthIn(text, 'x.png')).toBeUndefined();
    expect(imageWidthIn(text, 'z.png')).toBeUndefined();
  });
});
