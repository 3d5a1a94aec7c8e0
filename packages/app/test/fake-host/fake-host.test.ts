import type { BridgeRequest } from '../../src/host/bridge';
import { FakeHost } from './fake-host';

const enc = new TextEncoder();
const raw = (headers: Record<string, string>, body: Uint8Array = enc.encode('x')): BridgeRequest => ({
  headers: { 'content-type': 'application/octet-stream', ...headers },
  body,
});
const json = (args: unknown): BridgeRequest => ({ headers: { 'content-type': 'application/json' }, body: JSON.stringify(args) });

async function answerOf(host: FakeHost, command: string, request: BridgeRequest) {
  const answer = await host.handle(command, request);
  const value: unknown = JSON.parse(new TextDecoder().decode(answer.body));
  return answer.status === 200 ? { value } : { error: value };
}

function withVault(): FakeHost {
  const host = new FakeHost();
  host.fs.addDir('/v');
  host.vaultRoot = '/v';
  host.fs.grants.add('/v');
  return host;
}

describe('fake host: vault_write_atomic speaks the host’s rules', () => {
  it('checks the header, then the body, then the vault, in that order', async () => {
    const bare = new FakeHost();
    expect(await answerOf(bare, 'vault_write_atomic', json({}))).toEqual({ error: 'в запросе нет заголовка x-vault-path' });
    expect(await answerOf(bare, 'vault_write_atomic', { ...json({}), headers: { 'content-type': 'application/json', 'x-vault-path': 'a.md' } })).toEqual({
      error: 'тело запроса должно быть бинарным',
    });
    expect(await answerOf(bare, 'vault_write_atomic', raw({}))).toEqual({ error: 'в запросе нет заголовка x-vault-path' });
    expect(await answerOf(bare, 'vault_write_atomic', raw({ 'x-vault-path': 'Заметка.md' }))).toEqual({ error: 'в запросе нет заголовка x-vault-path' });
    expect(await answerOf(bare, 'vault_write_atomic', raw({ 'x-vault-path': 'a.md' }))).toEqual({ error: 'vault не открыт' });
  });

  it.each([
    ['a%4', 'обрезанная последовательность в пути: a%4'],
    ['%zz', 'нечитаемая последовательность в пути: %zz'],
    ['%C3%28', 'путь не в UTF-8: %C3%28'],
    ['', 'пустой путь'],
    ['a//b', 'пустой сегмент пути: a//b'],
    ['notes/', 'пустой сегмент пути: notes/'],
    ['..', "выход за пределы vault'а: .."],
    ['C:/x', 'недопустимый сегмент пути: C:'],
    ['%5C%5Csrv', 'путь должен быть относительным: \\\\srv'],
    ['a%00b', 'недопустимый сегмент пути: a\u0000b'],
  ])('header %j is refused with %j', async (header, error) => {
    expect(await answerOf(withVault(), 'vault_write_atomic', raw({ 'x-vault-path': header }))).toEqual({ error });
  });

  it('"+" stays "+", and %2B decodes to it; missing folders are created', async () => {
    const host = withVault();
    expect(await answerOf(host, 'vault_write_atomic', raw({ 'x-vault-path': 'new/a+b%2Bc.md' }, enc.encode('плюс')))).toEqual({
      value: { size: 8, mtime: expect.any(Number) },
    });
    expect(host.fs.textAt('/v/new/a+b+c.md')).toBe('плюс');
  });
});

describe('fake host: facilities', () => {
  it('serves only the granted roots, and a new vault replaces the old grant', async () => {
    const host = new FakeHost();
    host.fs.addFile('/home/u/A/a.md', 'a');
    host.fs.addFile('/home/u/B/b.md', 'b');
    host.fs.addFile('/home/u/secret.txt', 's');
    expect(await answerOf(host, 'vault_open', json({ path: '/home/u/A' }))).toEqual({ value: '/home/u/A' });
    expect(await answerOf(host, 'plugin:fs|exists', json({ path: '/home/u/A/a.md' }))).toEqual({ value: true });
    for (const path of ['/home/u/secret.txt', '/home/u/A/../secret.txt', 'relative.md']) {
      expect(await answerOf(host, 'plugin:fs|read_file', json({ path }))).toEqual({ error: `${path}: Permission denied (os error 13)` });
    }
    await answerOf(host, 'vault_open', json({ path: '/home/u/B' }));
    expect(await answerOf(host, 'plugin:fs|exists', json({ path: '/home/u/A/a.md' }))).toEqual({ error: '/home/u/A/a.md: Permission denied (os error 13)' });
  });

  it('renames like POSIX: a file replaces a file, a folder never lands on a non-empty one or inside itself', async () => {
    const host = withVault();
    host.fs.addFile('/v/a.md', 'a');
    host.fs.addFile('/v/b.md', 'b');
    host.fs.addFile('/v/d/x.md', 'x');
    host.fs.addFile('/v/e/y.md', 'y');
    const rename = (oldPath: string, newPath: string) => answerOf(host, 'plugin:fs|rename', json({ oldPath, newPath }));
    expect(await rename('/v/a.md', '/v/b.md')).toEqual({ value: null });
    expect(host.fs.textAt('/v/b.md')).toBe('a');
    expect(await rename('/v/d', '/v/e')).toEqual({ error: '/v/e: Directory not empty (os error 39)' });
    expect(await rename('/v/d', '/v/d/inner')).toEqual({ error: '/v/d: Invalid argument (os error 22)' });
    expect(await rename('/v/nope', '/v/z')).toEqual({ error: '/v/nope: No such file or directory (os error 2)' });
    expect(await rename('/v/b.md', '/v/missing/b.md')).toEqual({ error: '/v/missing/b.md: No such file or directory (os error 2)' });
  });

  it('reports store changes to a listening page, and holds opened files until the page listens', async () => {
    const host = new FakeHost();
    const delivered: [string, string][] = [];
    const previous = globalThis.__pernokaBridge;
    globalThis.__pernokaBridge = { deliver: (name, payload) => delivered.push([name, payload]) };
    try {
      host.openFiles({ '/tmp/a.md': '# a' });
      const rid = (await answerOf(host, 'plugin:store|load', json({ path: 'prefs.json' }))).value as number;
      await answerOf(host, 'plugin:store|set', json({ rid, key: 'locale', value: 'en' }));
      await answerOf(host, 'plugin:event|listen', json({ event: 'store://change' }));
      await answerOf(host, 'plugin:store|delete', json({ rid, key: 'locale' }));
      await answerOf(host, 'plugin:event|listen', json({ event: 'pernoka://open-file' }));
      await Promise.resolve();
      expect(delivered).toEqual([
        ['store://change', JSON.stringify({ path: 'prefs.json', key: 'locale', value: null, exists: false })],
        ['pernoka://open-file', JSON.stringify(['/tmp/a.md'])],
      ]);
    } finally {
      globalThis.__pernokaBridge = previous;
    }
  });
});
