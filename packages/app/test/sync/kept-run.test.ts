// @vitest-environment node
import { RunKeeper, type KeptRun } from '../../src/sync/kept-run';
import type { RemoteEntry } from '../../src/sync';

const entry = (path: string): RemoteEntry => ({ path, etag: `e-${path}`, mtime: 0, size: 1 });
const listedOf = (...paths: string[]) => new Map(paths.map((path) => [path, entry(path)]));

/** A keeper holding the finding of a run over a.md, b.md and c.md, of which b.md went the long way. */
function keeperWithRun(listed = listedOf('a.md', 'b.md', 'c.md')) {
  const keeper = new RunKeeper();
  const run: KeptRun = {
    count: 7,
    local: new Set(['a.md', 'b.md', 'c.md']),
    stats: new Map(),
    listed,
    localAllListed: true,
    slow: new Set(['b.md']),
    removedElsewhere: { missing: [], trusted: true },
  };
  keeper.keep(run);
  return { keeper, listed, run };
}

describe('what a run takes over from the last one', () => {
  it.each([
    { what: 'the count reads another value', count: 8, kept: false },
    { what: 'the storage keeps no count', count: undefined, kept: false },
    { what: 'the count reads the same', count: 7, kept: true },
  ])('$what: the local set is taken over = $kept', ({ count, kept }) => {
    const { keeper, listed, run } = keeperWithRun();
    const taken = keeper.take(count, listed);
    expect(taken?.kept.local === run.local).toBe(kept);
    // Taken or not, it is gone until a run keeps its own.
    expect(keeper.take(7, listed)).toBeNull();
  });

  it.each([
    {
      what: 'nothing changed: only the path that went the long way',
      touch: [] as string[],
      queued: [] as string[],
      walk: ['b.md'],
      removalsHold: true,
    },
    { what: 'an entry changed since', touch: ['c.md'], queued: [], walk: ['b.md', 'c.md'], removalsHold: false },
    { what: 'a path queued now', touch: [], queued: ['a.md'], walk: ['b.md', 'a.md'], removalsHold: true },
    { what: 'a queued path of neither side', touch: [], queued: ['new.md'], walk: ['b.md', 'new.md'], removalsHold: true },
    { what: 'a forgotten entry of a path of neither side', touch: ['gone.md'], queued: [], walk: ['b.md'], removalsHold: false },
  ])('over the same listing, $what is walked', ({ touch, queued, walk, removalsHold }) => {
    const { keeper, listed, run } = keeperWithRun();
    for (const path of touch) keeper.touch(path);
    const taken = keeper.take(7, listed)!;
    expect(taken.removalsHold).toBe(removalsHold);
    expect(keeper.stillToWalk(taken.walk!, queued.map((path) => ({ path })), { local: run.local, listed })).toEqual(walk);
  });

  it('over another listing every path is walked, though the local set is taken over', () => {
    const { keeper } = keeperWithRun();
    const taken = keeper.take(7, listedOf('a.md', 'b.md', 'c.md'));
    expect(taken).toMatchObject({ walk: null, removalsHold: false });
  });

  it('an entry changed during a run joins the paths its successor walks', () => {
    const keeper = new RunKeeper();
    const listed = listedOf('a.md');
    expect(keeper.take(1, listed)).toBeNull();
    keeper.touch('a.md');
    keeper.keep({ count: 1, local: new Set(['a.md']), stats: new Map(), listed, localAllListed: true, slow: new Set(), removedElsewhere: null });
    const taken = keeper.take(1, listed)!;
    expect([...taken.walk!]).toEqual(['a.md']);
  });
});
