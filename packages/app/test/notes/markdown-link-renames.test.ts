// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { rewriteMarkdownLinks } from '../../src/notes';
import { noteFiles, openVault } from './helpers';

describe('rewriting relative Markdown links', () => {
  const notes = new Set(['Beta.md', 'Projects/Gamma.md', 'Notes/Beta.md', 'Alpha.md', 'Notes/x.md']);
  const isNote = (path: string) => notes.has(path);
  it.each([
    // linking note, text, from, to, expected
    ['Alpha.md', '[g](Projects/Gamma.md#Section)', 'Projects/Gamma.md', 'Projects/Gamma Renamed.md', '[g](<Projects/Gamma Renamed.md#Section>)'],
    ['Alpha.md', '[g](Projects/Gamma%20Old.md)', 'Projects/Gamma Old.md', 'Projects/Gamma Renamed.md', '[g](Projects/Gamma%20Renamed.md)'],
    ['Alpha.md', '[g](<Projects/Gamma.md>) and ![i](Projects/Gamma.md)', 'Projects/Gamma.md', 'Projects/Plan.md', '[g](<Projects/Plan.md>) and ![i](Projects/Plan.md)'],
    ['Alpha.md', '[b](Beta.md "title") [b2](./Beta.md)', 'Beta.md', 'Projects/Beta.md', '[b](Projects/Beta.md "title") [b2](./Projects/Beta.md)'],
    // Relative to the linking note's folder, climbing out of it where needed.
    ['Projects/Gamma.md', '[b](../Beta.md)', 'Beta.md', 'Projects/Beta.md', '[b](Beta.md)'],
    ['Projects/Gamma.md', '[b](../Beta.md)', 'Beta.md', 'Archive/Old/Beta.md', '[b](../Archive/Old/Beta.md)'],
    // Written from the vault root in a note of a folder: stays a root path.
    ['Notes/x.md', '[g](Projects/Gamma.md)', 'Projects/Gamma.md', 'Projects/Gamma 2.md', '[g](<Projects/Gamma 2.md>)'],
    // The linking note's folder has a note of that name: the link opens that one, not the renamed note.
    ['Notes/x.md', '[b](Beta.md)', 'Beta.md', 'Projects/Beta.md', null],
    ['Notes/x.md', '[b](Beta.md)', 'Notes/Beta.md', 'Notes/Beta 2.md', '[b](<Beta 2.md>)'],
    // Non-ASCII letters: escaped only where the old destination escaped them.
    ['Alpha.md', '[ж](%D0%96%20old.md)', 'Ж old.md', 'Журнал/Ж new.md', '[ж](%D0%96%D1%83%D1%80%D0%BD%D0%B0%D0%BB/%D0%96%20new.md)'],
    ['Alpha.md', '[ж](Ж%20old.md)', 'Ж old.md', 'Ж (new).md', '[ж](Ж%20%28new%29.md)'],
    // Not links to the note: other notes, web addresses, code, anchors, attachments.
    ['Alpha.md', '[o](Projects/Other.md) [w](https://x.org/Beta.md) `[c](Beta.md)` [a](#Beta) [p](Beta.pdf)', 'Beta.md', 'B.md', null],
  ])('%s: %j from %s to %s', (linking, text, from, to, expected) => {
    expect(rewriteMarkdownLinks(text, linking, from, to, isNote)).toBe(expected);
  });
});

describe('renames and moves rewrite Markdown links', () => {
  const vault = {
    'Alpha.md': '# Alpha\n\n[g](Projects/Gamma.md#Section), [gamma](Projects/Gamma.md), [b](Beta.md) and [[Gamma]]\n',
    'Beta.md': '# Beta\n',
    'Projects/Gamma.md': '# Gamma\n\n## Section\n',
    'Projects/Delta.md': '# Delta\n\n[back](../Beta.md) [g](Gamma.md)\n',
  };

  it('follows a title rename with every kind of link, counted once per note', async () => {
    const { store, storage } = await openVault(vault);
    await store.write('Projects/Gamma.md', '# Gamma Renamed\n\n## Section\n');
    const [result] = await store.flushRenames(true);
    expect(result).toEqual({ from: 'Projects/Gamma.md', to: 'Projects/Gamma Renamed.md', renamed: true, updatedLinks: 2 });
    const files = noteFiles(storage);
    expect(files['Alpha.md']).toBe(
      '# Alpha\n\n[g](<Projects/Gamma Renamed.md#Section>), [gamma](<Projects/Gamma Renamed.md>), [b](Beta.md) and [[Gamma Renamed]]\n',
    );
    expect(files['Projects/Delta.md']).toBe('# Delta\n\n[back](../Beta.md) [g](<Gamma Renamed.md>)\n');
    // The index sees the new links: the renamed note keeps its backlinks.
    const id = store.metaOf('Projects/Gamma Renamed.md')!.id;
    expect(store.index.backlinks(id).map((note) => note.path).sort()).toEqual(['Alpha.md', 'Projects/Delta.md']);
  });

  it('follows a move into a folder, and a folder rename', async () => {
    const { store, storage } = await openVault(vault);
    expect(await store.move('Beta.md', 'Projects')).toMatchObject({ to: 'Projects/Beta.md', updatedLinks: 2 });
    let files = noteFiles(storage);
    expect(files['Alpha.md']).toContain('[b](Projects/Beta.md)');
    expect(files['Projects/Delta.md']).toBe('# Delta\n\n[back](Beta.md) [g](Gamma.md)\n');

    const moved = await store.renameFolder('Projects', 'Проекты');
    // Alpha links to Gamma twice and to Beta: rewritten at each of the two notes' moves.
    expect(moved.updatedLinks).toBe(2);
    files = noteFiles(storage);
    expect(files['Alpha.md']).toBe(
      '# Alpha\n\n[g](Проекты/Gamma.md#Section), [gamma](Проекты/Gamma.md), [b](Проекты/Beta.md) and [[Gamma]]\n',
    );
    // Links between notes of the moved folder still open the same notes there.
    expect(files['Проекты/Delta.md']).toBe('# Delta\n\n[back](Beta.md) [g](Gamma.md)\n');
  });
});
