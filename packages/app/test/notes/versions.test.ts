// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { MAX_VERSIONS, VersionStore } from '../../src/notes';
import { MemoryVaultStorage, readJson } from '../../src/vault';
import { Clock } from './helpers';

describe('the version store', () => {
  it('keeps texts newest first, without repeating the newest, at most 50', async () => {
    const clock = new Clock();
    const storage = new MemoryVaultStorage({ now: clock.now });
    const versions = new VersionStore(storage, clock.now);
    const first = await versions.push('n1', 'A', 'laptop');
    clock.advance(1);
    expect(await versions.push('n1', 'A', 'phone')).toEqual(first);
    expect(first).toMatchObject({ noteId: 'n1', takenAt: clock.t - 1, source: 'laptop', merged: false, body: 'A' });
    expect(first.id).toMatch(/^[0-9a-f]{24}$/);
    await versions.push('n1', 'B', 'remote', true);
    clock.advance(1);
    await versions.push('n1', 'A', 'laptop');
    expect((await versions.list('n1')).map((v) => [v.body, v.merged])).toEqual([['A', false], ['B', true], ['A', false]]);
    expect(await versions.get('n1', first.id)).toEqual(first);
    expect(await versions.get('n1', 'unknown')).toBeNull();

    for (let i = 0; i < 51; i++) {
      clock.advance(1);
      await versions.push('n2', `text ${i}`, 'laptop');
    }
    const kept = await versions.list('n2');
    expect(kept).toHaveLength(MAX_VERSIONS);
    expect([kept[0].body, kept[49].body]).toEqual(['text 50', 'text 1']);
    expect(await readJson(storage, versions.pathFor('n2'))).toHaveLength(50);
  });

  it('keeps both of two pushes that overlap, from two stores over one vault', async () => {
    const storage = new MemoryVaultStorage();
    const clock = new Clock();
    await Promise.all([
      new VersionStore(storage, clock.now).push('n', 'from sync', 'remote', true),
      new VersionStore(storage, () => clock.now() + 1).push('n', 'local edit', 'laptop'),
    ]);
    expect((await new VersionStore(storage).list('n')).map((v) => v.body)).toEqual(['local edit', 'from sync']);
  });

  it('reads a missing or damaged history as empty, clears without one, and keeps ids inside its folder', async () => {
    const storage = new MemoryVaultStorage({ files: { '.pernoka/versions/bad.json': '{"not":"a list"}' } });
    const versions = new VersionStore(storage);
    expect(await versions.list('none')).toEqual([]);
    expect(await versions.list('bad')).toEqual([]);
    await versions.clear('none');
    expect(versions.pathFor('3e4rh5b')).toBe('.pernoka/versions/3e4rh5b.json');
    expect(versions.pathFor('../../Notes/a')).toBe('.pernoka/versions/%2E%2E%2F%2E%2E%2FNotes%2Fa.json');
    await versions.push('../../Notes/a', 'x', 'laptop');
    expect(storage.paths()).toEqual(['.pernoka/versions/%2E%2E%2F%2E%2E%2FNotes%2Fa.json', '.pernoka/versions/bad.json']);
  });
});
