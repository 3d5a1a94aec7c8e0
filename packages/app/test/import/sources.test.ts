import { zipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import {
  ZipLimitError,
  convertImportSource,
  csvToMarkdownTable,
  decodeImportText,
  expandArchives,
  importFiles,
  importNotionExport,
  importTextBundles,
  parseCsv,
  readZipEntries,
} from '../../src/import';
import { outRefsOf, refKeysOf } from '../../src/search';
import { chosen, fixtureBytes, pickedFolder, utf8 } from './fixtures';

const HEX = 'a1b2c3d4e5f60718293a4b5c6d7e8f90';
const text = (bytes: Uint8Array | undefined) => (bytes === undefined ? undefined : new TextDecoder().decode(bytes));
const notePaths = (bundle: { notes: { relativePath: string }[] }) => bundle.notes.map((note) => note.relativePath);
const assetPaths = (bundle: { assets: { relativePath: string }[] }) => bundle.assets.map((asset) => asset.relativePath);

describe('Markdown folders', () => {
  it('imports a picked vault without its root and without the folders of other applications', () => {
    const bundle = convertImportSource('obsidian', pickedFolder('MyVault'));
    expect(notePaths(bundle)).toEqual(['Notes/a.md', 'Notes/b.md', 'Top.md']);
    expect(assetPaths(bundle)).toEqual(['Images/p.png']);
    expect(bundle.folders).toBe(2);
    expect(bundle.warnings).toEqual([]);
    // b.TXT began with a byte-order mark.
    expect(bundle.notes[1].body).toBe('# Б\n\nС меткой порядка байтов.\n');
  });

  it.each([
    ['files chosen one by one keep their names', { 'a.md': '', 'b.md': '' }, {}, ['a.md', 'b.md']],
    ['a single file in a folder keeps its bare name', { 'Folder/a.md': '' }, {}, ['a.md']],
    ['only one level is stripped', { 'R/x/a.md': '', 'R/x/b.md': '' }, {}, ['x/a.md', 'x/b.md']],
    ['no root when one path lies elsewhere', { 'R/a.md': '', 'S/b.md': '' }, {}, ['R/a.md', 'S/b.md']],
    ['without stripping the root stays', { 'R/a.md': '' }, { stripRoot: false }, ['R/a.md']],
    ['note endings in any case', { 'x/Note.TXT': '', 'x/B.Markdown': '', 'x/C.MD': '' }, { stripRoot: false }, ['x/Note.md', 'x/B.md', 'x/C.MD']],
    ['dot segments normalised, nothing left skipped', { 'a/./b/../c.md': '', './': '' }, { stripRoot: false }, ['a/c.md']],
    ['macOS litter and trash skipped', { 'a.md': '', '__MACOSX/a.md': '', 'x/.DS_Store': '', '.TRASH/b.md': '' }, {}, ['a.md']],
    ['a path that climbs into the service folder is dropped', { 'a.md': '', 'x/../.pernoka/index.json.md': '', 'x/../.Pernoka. /y.md': '' }, {}, ['a.md']],
  ] as const)('%s', (_case, files, options, expected) => {
    expect(notePaths(importFiles(chosen(files), options))).toEqual(expected);
  });

  it.each([
    ['one byte-order mark removed', new Uint8Array([0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf, 0x41]), '\ufeffA'],
    ['invalid UTF-8 becomes replacement characters', new Uint8Array([0x41, 0xff, 0xc3]), 'A\ufffd\ufffd'],
  ])('text: %s', (_case, bytes, expected) => {
    expect(decodeImportText(bytes)).toBe(expected);
  });
});

describe('zip archives', () => {
  it('reads Latin-1 names without the UTF-8 flag, UTF-8 names with it, and backslashes as folders', () => {
    const entries = readZipEntries(fixtureBytes('latin1.zip'));
    expect([...entries.keys()]).toEqual(['Café/Crème brûlée.md', 'Café/Заметка.md', 'Café/sub/inner.md']);
    expect(text(entries.get('Café/Заметка.md'))).toBe('# Заметка\n');
  });

  it('reads stored and deflated entries of a ZIP64 archive', () => {
    const entries = readZipEntries(fixtureBytes('zip64.zip'));
    expect([...entries.keys()]).toEqual(['big/first.md', 'big/second.md']);
    expect(text(entries.get('big/first.md'))).toBe(`# First\n${'строка\n'.repeat(40)}`);
    expect(text(entries.get('big/second.md'))).toBe(`# Second\n${'line\n'.repeat(40)}`);
  });

  it('expands an archive in place of itself; a zip of one folder loses that folder like a picked one', () => {
    const files = chosen({ 'Picked/notes.zip': fixtureBytes('latin1.zip'), 'Picked/loose.md': '# loose' });
    const expanded = expandArchives(files);
    expect([...expanded.keys()]).toEqual(['Café/Crème brûlée.md', 'Café/Заметка.md', 'Café/sub/inner.md', 'Picked/loose.md']);
    expect(notePaths(convertImportSource('folder', chosen({ 'notes.zip': fixtureBytes('latin1.zip') })))).toEqual([
      'Crème brûlée.md',
      'Заметка.md',
      'sub/inner.md',
    ]);
  });

  it('keeps a damaged archive as a file, and a later entry of one path replaces an earlier', () => {
    const later = zipSync({ 'a.md': utf8('second') });
    const expanded = expandArchives(chosen({ 'bad.zip': 'not a zip', 'a.md': 'first', 'b.zip': later }));
    expect(text(expanded.get('bad.zip'))).toBe('not a zip');
    expect(text(expanded.get('a.md'))).toBe('second');
    expect(expandArchives(chosen({ 'a.md': 'x' }))).toBeInstanceOf(Map);
  });

  it.each([
    ['too many entries', { entries: 2, bytes: 1e9 }, { 'a.md': new Uint8Array(1), 'b.md': new Uint8Array(1), 'c.md': new Uint8Array(1) }, /больше 100000 файлов/],
    ['too much unpacked in all', { entries: 10, bytes: 1000 }, { 'a.bin': new Uint8Array(600), 'b.bin': new Uint8Array(600) }, /распаковывается больше/],
    ['a ratio no ordinary file has', { entries: 10, bytes: 1e9 }, { 'zeros.bin': new Uint8Array(4 * 1024 * 1024) }, /zip-бомбу/],
  ])('refuses an archive with %s before inflating it', (_case, budget, entries, message) => {
    const archive = zipSync(entries, { level: 9 });
    expect(() => readZipEntries(archive, { ...budget })).toThrow(ZipLimitError);
    expect(() => readZipEntries(archive, { ...budget })).toThrow(message);
  });

  it('keeps a refused archive as a file and says why after the import', () => {
    const bomb = zipSync({ 'zeros.md': new Uint8Array(8 * 1024 * 1024) }, { level: 9 });
    const bundle = convertImportSource('folder', chosen({ 'bomb.zip': bomb }));
    expect(assetPaths(bundle)).toEqual(['bomb.zip']);
    expect(bundle.warnings).toEqual([expect.stringMatching(/^bomb\.zip: файл zeros\.md сжат в \d+ раз — похоже на zip-бомбу$/)]);
  });
});

describe('TextBundle packages', () => {
  it('turns each package into a note at the top with its assets in kind folders', () => {
    const bundle = convertImportSource('bear', chosen({ 'bear.zip': fixtureBytes('bear.zip') }));
    expect(notePaths(bundle)).toEqual(['Поездка.md', 'Plain.md']);
    expect(bundle.notes[0].body).toBe('# Поездка\n\nКарта: ![](Images/map.jpg)\nЕщё раз: Images/map.jpg\n');
    expect(assetPaths(bundle)).toEqual(['Images/map.jpg']);
    expect(bundle.linksRewritten).toBe(2);
    expect(bundle.folders).toBe(0);
    expect(bundle.warnings).toEqual(['Export/Untitled.textbundle: нет text.md']);
  });

  it('warns when there is no package at all', () => {
    const bundle = importTextBundles(chosen({ 'notes/a.md': '# a' }));
    expect(bundle.notes).toEqual([]);
    expect(bundle.warnings).toEqual(['В архиве не найдено ни одного пакета .textbundle']);
  });

  it('names notes by title with unsafe characters replaced, and keeps equally named assets of two packages apart', () => {
    const bundle = importTextBundles(
      chosen({
        'A.textbundle/text.md': '# Вопрос: да/нет?\n![](assets/image.png)',
        'A.textbundle/assets/image.png': new Uint8Array([1]),
        'B.textbundle/TEXT.MD': '![](assets/image.png)',
        'B.textbundle/assets/image.png': new Uint8Array([2]),
        'C.textbundle/text.md': '![](assets/image.png)',
        'C.textbundle/Assets/image.png': new Uint8Array([1]),
      }),
    );
    expect(notePaths(bundle)).toEqual(['Вопрос- да-нет-.md', 'B.md', 'C.md']);
    expect(bundle.notes.map((note) => note.body.slice(note.body.indexOf('!')))).toEqual([
      '![](Images/image.png)',
      '![](Images/image%202.png)',
      '![](Images/image.png)',
    ]);
    expect(assetPaths(bundle)).toEqual(['Images/image.png', 'Images/image 2.png']);
  });

  it('unpacks .textpack files, with the package inside or its files at the top', () => {
    const inner = zipSync({ 'Idea.textbundle/text.md': utf8('# Idea\n![](assets/a.png)'), 'Idea.textbundle/assets/a.png': new Uint8Array([7]) });
    const bare = zipSync({ 'text.md': utf8('![](assets/b.png)'), 'assets/b.png': new Uint8Array([8]), 'info.json': utf8('{}') });
    const bundle = convertImportSource('bear', chosen({ 'Idea.TEXTPACK': inner, 'Trip.textpack': bare }));
    expect(notePaths(bundle)).toEqual(['Idea.md', 'Trip.md']);
    expect(bundle.notes.map((note) => note.body)).toEqual(['# Idea\n![](Images/a.png)', '![](Images/b.png)']);
    expect(assetPaths(bundle)).toEqual(['Images/a.png', 'Images/b.png']);
  });

  it('rewrites percent-encoded asset links, keeps links whole, and leaves code alone', () => {
    const body = [
      '![](assets/Screenshot%202020-01-02%20at%2010.00.png)',
      '[doc](assets/Отчёт.pdf) and [encoded](assets/%D0%9E%D1%82%D1%87%D1%91%D1%82.pdf)',
      '`assets/Отчёт.pdf` stays, so does',
      '```',
      'assets/Отчёт.pdf',
      '```',
    ].join('\n');
    const bundle = importTextBundles(
      chosen({
        'N.textbundle/text.md': body,
        'N.textbundle/assets/Screenshot 2020-01-02 at 10.00.png': new Uint8Array([1]),
        'N.textbundle/assets/Отчёт.pdf': new Uint8Array([2]),
      }),
    );
    expect(bundle.notes[0].body.split('\n')).toEqual([
      '![](Images/Screenshot%202020-01-02%20at%2010.00.png)',
      '[doc](Other%20files/Отчёт.pdf) and [encoded](Other%20files/%D0%9E%D1%82%D1%87%D1%91%D1%82.pdf)',
      '`assets/Отчёт.pdf` stays, so does',
      '```',
      'assets/Отчёт.pdf',
      '```',
    ]);
    expect(bundle.linksRewritten).toBe(3);
  });

  it('stores bytes met again in another package once, whatever they are called there', () => {
    const logo = new Uint8Array([9, 9, 9]);
    const bundle = importTextBundles(
      chosen({
        'A.textbundle/text.md': '![](assets/logo.png)',
        'A.textbundle/assets/logo.png': logo,
        'B.textbundle/text.md': '![](assets/image.png)',
        'B.textbundle/assets/image.png': logo,
      }),
    );
    expect(assetPaths(bundle)).toEqual(['Images/logo.png']);
    expect(bundle.notes.map((note) => note.body)).toEqual(['![](Images/logo.png)', '![](Images/logo.png)']);
  });

  it('drops an asset whose name climbs into the service folder', () => {
    const bundle = importTextBundles(
      chosen({ 'T.textbundle/text.md': '# T', 'T.textbundle/assets/../../.pernoka/index.json': '{}', 'T.textbundle/assets/ok.pdf': '%PDF' }),
    );
    expect(assetPaths(bundle)).toEqual(['Other files/ok.pdf']);
  });
});

describe('Notion exports', () => {
  it('cleans the id suffixes of paths and texts and turns databases into tables', () => {
    const bundle = convertImportSource('notion', chosen({ 'Export.zip': fixtureBytes('notion.zip') }));
    expect(notePaths(bundle)).toEqual(['Projects/Plan.md', 'Tasks.md']);
    expect(assetPaths(bundle)).toEqual(['Projects/photo.png']);
    expect(bundle.notes[0].body).toBe('# Plan\n\nSee [Tasks](Tasks.csv) and the picture.\n![](Projects/photo.png)\n');
    expect(bundle.notes[1].body).toBe(
      '# Tasks\n\n| Name | Status | Notes |\n| --- | --- | --- |\n| Write, then ship | Done | He said "go" |\n| Short |  |  |\n',
    );
    expect(bundle.warnings).toEqual(['Tasks.csv: база Notion перенесена как markdown-таблица']);
    expect(bundle.linksRewritten).toBe(2);
    expect(bundle.folders).toBe(1);
  });

  it.each([
    ['a suffix before "/" and at the end', `Работа ${HEX}/Итоги\t${HEX}.md`, 'Работа/Итоги.md'],
    ['31 digits are no id', `Plan ${HEX.slice(1)}.md`, `Plan ${HEX.slice(1)}.md`],
    ['digits without a blank are no id', `Plan${HEX}.md`, `Plan${HEX}.md`],
    ['a folder cleaned into the service folder is dropped', `.pernoka ${HEX}/x.md`, null],
  ])('paths: %s', (_case, path, expected) => {
    const bundle = importNotionExport(chosen({ [path]: '' }));
    expect(bundle.notes[0]?.relativePath ?? null).toBe(expected);
  });
});

describe('Notion exports as they come', () => {
  const ID2 = '0123456789abcdef0123456789ABCDEF';
  // A large export: the zip holds one zip per part, and pages link to each other percent-encoded.
  const part1 = zipSync({
    [`Work ${HEX}.md`]: utf8(`# Work\n\n[Plan](Work%20${HEX}/Road%20Map%20${ID2}.md) · [db](Work%20${HEX}/Tasks%20${ID2}.csv)\n`),
    [`Work ${HEX}/Tasks ${ID2}.csv`]: utf8('Name\nA\n'),
  });
  const part2 = zipSync({
    [`Work ${HEX}/Road Map ${ID2}.md`]: utf8(`# Road Map\n\nBack to [Work](../Work%20${HEX}.md#top).\n`),
  });
  const exported = zipSync({ 'Export-Part-1.zip': part1, 'Export-Part-2.zip': part2 });
  const bundle = convertImportSource('notion', chosen({ 'Export.zip': exported }));

  it('unpacks the zips inside the export zip instead of keeping them as attachments', () => {
    expect(notePaths(bundle)).toEqual(['Work.md', 'Work/Tasks.md', 'Work/Road Map.md']);
    expect(assetPaths(bundle)).toEqual([]);
  });

  it('cleans percent-encoded ids from links, so every link between pages resolves after the import', () => {
    const keys = new Map<string, string>();
    for (const note of bundle.notes) for (const key of refKeysOf({ title: '', path: note.relativePath })) keys.set(key, note.relativePath);
    const targets = bundle.notes.flatMap((note) => outRefsOf(note.relativePath, note.body).filter((key) => keys.has(key)).map((key) => keys.get(key)));
    expect(new Set(targets)).toEqual(new Set(['Work/Road Map.md', 'Work/Tasks.md', 'Work.md']));
    expect(bundle.notes[0].body).toBe('# Work\n\n[Plan](Work/Road%20Map.md) · [db](Work/Tasks.md)\n');
    expect(bundle.notes[2].body).toContain('[Work](../Work.md#top)');
  });
});

describe('CSV', () => {
  it.each([
    ['quoted comma and doubled quote in one cell', 'a,b\n"x, ""y""",z', [['a', 'b'], ['x, "y"', 'z']]],
    ['line breaks inside quotes, CRLF and lone CR rows', '"l1\nl2",b\r\nc,d\re,f', [['l1\nl2', 'b'], ['c', 'd'], ['e', 'f']]],
    ['blank rows dropped, an open last field closed', 'a,b\n\n , \nc,', [['a', 'b'], ['c', '']]],
  ])('parses %s', (_case, csv, rows) => {
    expect(parseCsv(csv)).toEqual(rows);
  });

  it('pads short rows, cuts long ones, escapes pipes and flattens line breaks', () => {
    expect(csvToMarkdownTable([['h1', 'h2'], ['a|b'], ['1', 'two\nlines', 'extra']])).toBe(
      '| h1 | h2 |\n| --- | --- |\n| a\\|b |  |\n| 1 | two lines |',
    );
    expect(csvToMarkdownTable([])).toBe('');
  });
});

describe('choosing the converter', () => {
  it('reads the first .enex file for Evernote, else the first file, else nothing', () => {
    const enex = '<note><title>E</title><content></content></note>';
    expect(notePaths(convertImportSource('evernote', chosen({ 'a.md': '# a', 'x.ENEX': enex })))).toEqual(['E.md']);
    expect(notePaths(convertImportSource('evernote', chosen({ 'export.xml': enex })))).toEqual(['E.md']);
    expect(convertImportSource('evernote', new Map()).warnings).toEqual(['В файле .enex не найдено ни одной заметки']);
  });

  it('takes an unknown source as a folder', () => {
    expect(notePaths(convertImportSource('somewhere', chosen({ 'R/a.md': '' })))).toEqual(['a.md']);
  });
});
