import { describe, expect, it } from 'vitest';
import { openVault } from './helpers';

const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47]);

describe('unused attachments: every way a note uses a file', () => {
  it.each([
    ['a Markdown image from the root', { 'a.md': '# A\n\n![](Images/x.png)' }, false],
    ['a Markdown link from the note’s folder', { 'Work/a.md': '# A\n\n[план](../Images/x.png)' }, false],
    ['a wiki embed by the file name', { 'a.md': '# A\n\n![[x.png]]' }, false],
    ['a wiki embed with a width', { 'Work/a.md': '# A\n\n![[Images/x.png|300]]' }, false],
    ['a wiki link to the file', { 'a.md': '# A\n\nсм. [[x.png]]' }, false],
    ['an HTML picture', { 'a.md': '# A\n\n<img src="Images/x.png" width="300">' }, false],
    ['an HTML picture by a name in other letter case', { 'a.md': '# A\n\n<IMG alt="" SRC="images/X.png">' }, false],
    ['an HTML picture in single quotes', { 'a.md': "# A\n\n<img data-src=\"Images/y.png\" src='Images/x.png'>" }, false],
    ['an HTML picture without quotes', { 'a.md': '# A\n\n<img src=Images/x.png width=300>' }, false],
    ['only an encrypted note (not read)', { 'a.md': '# A', 'secret.md.enc': new Uint8Array([1, 2, 3]) }, true],
    ['an embed inside code', { 'a.md': '# A\n\n```\n![[x.png]]\n<img src="Images/x.png">\n```' }, true],
    ['a link to a missing file of another folder', { 'a.md': '# A\n\n[план](Other/x.png)' }, true],
    ['no note at all', { 'a.md': '# A\n\nтекст' }, true],
  ] as const)('Images/x.png used by %s: unused %s', async (_, files, unused) => {
    const { store } = await openVault({ 'Images/x.png': png, 'Images/y.png': png, ...files });
    const orphans = (await store.orphanAttachments()).sort();
    expect(orphans).toEqual(unused ? ['Images/x.png', 'Images/y.png'] : ['Images/y.png']);
  });
});
