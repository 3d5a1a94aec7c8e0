import { describe, expect, it } from 'vitest';
import { wikiLinkTarget } from '../../src';
import { draw } from './render';

describe('wiki link targets', () => {
  it.each([
    ['[[Note]]', { title: 'Note', heading: null }],
    ['[[ Note # Heading ]]', { title: 'Note', heading: 'Heading' }],
    ['[[Note#Heading|alias]]', { title: 'Note', heading: 'Heading' }],
    ['[[picture.jpg]]', { title: 'picture.jpg', heading: null }],
    ['[[#Heading]]', { title: '', heading: 'Heading' }],
    ['[[|alias]]', { title: '', heading: null }],
  ])('%s', (text, target) => {
    expect(wikiLinkTarget(text)).toEqual(target);
  });

  it('a link with a heading or an alias is drawn as existing when its note exists', () => {
    const exists = (title: string) => title === 'Note';
    const classes = (source: string) => draw(source, 'simple', exists).marks.filter((m) => m.startsWith('cm-p-wiki'));
    expect(classes('[[Note#Heading]] x')).toEqual(['cm-p-wiki:[[Note#Heading]]']);
    expect(classes('[[Note#Heading|alias]] x')).toEqual(['cm-p-wiki:[[Note#Heading|alias]]']);
    expect(classes('[[Other#Heading]] x')).toEqual(['cm-p-wiki cm-p-wiki-dangling:[[Other#Heading]]']);
  });
});
