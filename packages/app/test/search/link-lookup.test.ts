import { describe, expect, it } from 'vitest';
import { NoteLinkLookup, SearchIndex } from '../../src/search';
import { record } from './fixtures';

// A small vault: a note whose title is not its file name, one in a folder, a Notion export's note
// with a blank in its name, and two notes of one title (the first listed wins).
const vault = [
  record('Beta.md', '# Beta Бет\n\nвторая'),
  record('Projects/Gamma.md', '# Gamma\n\nв папке'),
  record('Design/Design Sprint.md', '# Design Sprint\n\nиз Notion'),
  record('Design/Notes.md', '# Notes\n\nрядом со спринтом'),
  record('Notes.md', '# Корневые заметки\n\nв корне'),
  record('Ёлка.md', '# Ёлка\n\nпраздник'),
  record('Twin.md', '# Twin\n\nпервая'),
  record('Other/Twin.md', '# Twin\n\nвторая'),
];
const lookup = new NoteLinkLookup(vault);

/** The path of the note the index lists the linking note among the backlinks of, when it is one. */
function indexTarget(from: string, body: string): string[] {
  const index = new SearchIndex();
  index.rebuild([...vault, record(from, body, { id: 'linking' })]);
  return vault.filter((note) => index.backlinks(note.id).some((linking) => linking.id === 'linking')).map((note) => note.path);
}

describe('which note a link opens', () => {
  it.each([
    ['title', 'Beta Бет', 'Beta.md'],
    ['title in other letter case, ё as е', 'елка', 'Ёлка.md'],
    ['file name', 'Beta', 'Beta.md'],
    ['file name with ".md"', 'Beta.md', 'Beta.md'],
    ['path', 'Projects/Gamma', 'Projects/Gamma.md'],
    ['path with ".md"', 'projects/gamma.md', 'Projects/Gamma.md'],
    ['one title, two notes: the first', 'Twin', 'Twin.md'],
    ['the title before a file name', 'Notes', 'Design/Notes.md'],
    ['missing', 'Delta', undefined],
    ['empty', '  ', undefined],
  ])('a wiki link by %s', (_case, target, want) => {
    expect(lookup.wikiTarget(target)?.path).toBe(want);
    // The link index reaches the same note by the same names.
    if (want !== undefined) expect(indexTarget('Links.md', `[[${target}]]`)).toContain(want);
  });

  it.each([
    ['a file name', 'Links.md', 'Beta.md', 'Beta.md'],
    ['percent escapes, as a Notion export writes them', 'Links.md', 'Design/Design%20Sprint.md', 'Design/Design Sprint.md'],
    ['a fragment', 'Links.md', 'Beta.md#Раздел', 'Beta.md'],
    ["the linking note's folder first", 'Design/Sprint plan.md', 'Notes.md', 'Design/Notes.md'],
    ['the vault root when the folder has none', 'Projects/Plan.md', 'Beta.md', 'Beta.md'],
    ['a way up', 'Projects/Plan.md', '../Design/Design%20Sprint.md', 'Design/Design Sprint.md'],
    ['a missing note', 'Links.md', 'Delta.md', undefined],
    ['a file that is no note', 'Links.md', 'Beta.pdf', undefined],
    ['a web address', 'Links.md', 'https://example.org/Beta.md', undefined],
    ['an anchor of the same note', 'Links.md', '#Beta', undefined],
  ])('a Markdown link to %s', (_case, from, url, want) => {
    expect(lookup.markdownTarget(from, url)?.path).toBe(want);
    if (want !== undefined) expect(indexTarget(from, `[текст](${url})`)).toContain(want);
  });
});
