// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  absoluteVaultPath,
  ancestorPaths,
  attachmentExtensions,
  baseNameOf,
  checkVaultPath,
  isAttachmentPath,
  isCrdtLogPath,
  isEncryptedNotePath,
  isNotePath,
  isServicePath,
  joinVaultPath,
  noteStemOf,
  normalizeVaultPath,
  parentPathOf,
} from '../../src/vault';

describe('normal form and helpers', () => {
  it.each([
    ['a\\b\\..\\c', 'a/c'],
    ['../a', 'a'],
    ['./a//b/', 'a/b'],
    ['a//b', 'a/b'],
    ['', ''],
    ['..', ''],
    ['Notes/Идеи.md', 'Notes/Идеи.md'],
    // Paths in normal form come back as they are; only the segment rules decide that.
    ['/a', 'a'],
    ['a/', 'a'],
    ['.', ''],
    ['a/.', 'a'],
    ['a/..', ''],
    ['a/./b', 'a/b'],
    ['.pernoka/index.json', '.pernoka/index.json'],
    ['a/..b/...', 'a/..b/...'],
    ['a.b/.c', 'a.b/.c'],
  ])('normalizeVaultPath(%j) = %j', (input, expected) => {
    expect(normalizeVaultPath(input)).toBe(expected);
  });

  it('joins, parts and names paths', () => {
    expect(joinVaultPath('a', '', 'b/', '../c.md')).toBe('a/c.md');
    expect(joinVaultPath('', 'x.md')).toBe('x.md');
    expect(parentPathOf('a/b/c.md')).toBe('a/b');
    expect(parentPathOf('c.md')).toBe('');
    expect(baseNameOf('a\\b.md')).toBe('b.md');
    expect(ancestorPaths('/a//b/')).toEqual(['a', 'a/b']);
    expect(ancestorPaths('a/b/c')).toEqual(['a', 'a/b', 'a/b/c']);
    expect(ancestorPaths('')).toEqual([]);
  });

  it.each([
    ['a/b.md', 'b'],
    ['n.md.enc', 'n'],
    ['N.MD', 'N'],
    ['N.MD.ENC', 'N.MD'],
    ['.hidden', '.hidden'],
    ['a.tar.gz', 'a.tar'],
    ['plain', 'plain'],
  ])('noteStemOf(%j) = %j', (input, expected) => {
    expect(noteStemOf(input)).toBe(expected);
  });

  it('tests note, service, log and attachment paths', () => {
    expect(isNotePath('a/B.MD')).toBe(true);
    expect(isNotePath('a/b.md.enc')).toBe(true);
    expect(isNotePath('a/b.markdown')).toBe(false);
    expect(isEncryptedNotePath('x.MD.ENC')).toBe(true);
    expect(isEncryptedNotePath('x.md')).toBe(false);

    expect(isServicePath('.pernoka/index.json')).toBe(true);
    expect(isServicePath('.PERNOKA/tmp/x')).toBe(true);
    expect(isServicePath('.pernoka. /x')).toBe(true);
    expect(isServicePath('./.pernoka')).toBe(true);
    expect(isServicePath('notes/.pernoka/x')).toBe(false);
    expect(isServicePath('.pernokax/y')).toBe(false);

    expect(isCrdtLogPath('.pernoka/crdt/x.bin')).toBe(true);
    expect(isCrdtLogPath('.pernoka/crdt/.bin')).toBe(false);
    expect(isCrdtLogPath('.pernoka/crdt/sub/x.bin')).toBe(false);
    expect(isCrdtLogPath('.pernoka/versions/x.bin')).toBe(false);

    expect(attachmentExtensions).toHaveLength(31);
    expect(isAttachmentPath('Images/photo.JPG')).toBe(true);
    expect(isAttachmentPath('.pernoka/x.png')).toBe(false);
    expect(isAttachmentPath('notes/a.md')).toBe(false);
  });
});

describe('page path check', () => {
  it.each([
    ['', 'пустой путь внутри vault’а'],
    ['/abs', 'путь должен быть относительным: /abs'],
    ['\\\\server\\share', 'путь должен быть относительным: \\\\server\\share'],
    ['a//b', 'недопустимый сегмент пути: a//b'],
    ['notes/', 'недопустимый сегмент пути: notes/'],
    ['a/./b', 'недопустимый сегмент пути: a/./b'],
    ['..', 'недопустимый сегмент пути: ..'],
    ['a/../b', 'недопустимый сегмент пути: a/../b'],
    ['C:/x', 'недопустимый сегмент пути: C:'],
    ['a\\b/c', 'недопустимый сегмент пути: a\\b'],
    ['a/b\u0000c.md', 'недопустимый сегмент пути: b\\u0000c.md'],
    ['a/line\nbreak', 'недопустимый сегмент пути: line\\u000abreak'],
  ])('refuses %j', (input, message) => {
    expect(() => checkVaultPath(input)).toThrow(new Error(message));
  });

  it('accepts ordinary paths and joins them to the root', () => {
    expect(checkVaultPath('Заметки/a b.md')).toEqual(['Заметки', 'a b.md']);
    expect(absoluteVaultPath('C:\\Users\\me\\vault', 'a/b.md')).toBe('C:\\Users\\me\\vault\\a\\b.md');
    expect(absoluteVaultPath('/home/me/vault', 'a/b.md')).toBe('/home/me/vault/a/b.md');
    expect(absoluteVaultPath('/home/me/vault/', 'a.md')).toBe('/home/me/vault/a.md');
  });
});
