import { fireEvent, render } from '@testing-library/react';
import { useSwipe, type SwipeOptions, type SwipeState } from '../src';

let seen: SwipeState[] = [];

function Probe(props: SwipeOptions) {
  const swipe = useSwipe(props);
  seen.push(swipe);
  return <div data-testid="row" data-offset={swipe.offset} data-armed={swipe.armed} data-releasing={swipe.releasing} {...swipe.handlers} />;
}

beforeEach(() => {
  seen = [];
  vi.useFakeTimers({ toFake: ['Date'], now: 0 });
});
afterEach(() => vi.useRealTimers());

/** A gesture: [dx, dy, ms since the previous point] per move, then a release. */
function gesture(row: HTMLElement, moves: Array<[number, number, number]>, pointerType = 'touch') {
  fireEvent.pointerDown(row, { pointerType, clientX: 0, clientY: 0, pointerId: 1 });
  const offsets: number[] = [];
  for (const [x, y, ms] of moves) {
    vi.advanceTimersByTime(ms);
    fireEvent.pointerMove(row, { pointerType, clientX: x, clientY: y, pointerId: 1 });
    offsets.push(Number(row.dataset.offset));
  }
  fireEvent.pointerUp(row, { pointerType, pointerId: 1 });
  return offsets;
}

describe('useSwipe', () => {
  it.each([
    ['a slow drag past 96 px', [[50, 0, 100], [100, 0, 100]], 'right'],
    ['a slow drag to 95 px', [[50, 0, 100], [95, 0, 100]], null],
    ['a quick flick of 40 px', [[20, 0, 10], [40, 0, 10]], 'right'],
    ['the same flick with a slight move back at the end', [[20, 0, 10], [40, 0, 10], [38, 0, 10]], null],
    ['a quick flick to the left', [[-20, 0, 10], [-40, 0, 10]], 'left'],
    ['a drag to 100 px and back to 50 px', [[50, 0, 100], [100, 0, 100], [50, 0, 100]], null],
    ['a diagonal of 10 px right and 12 px down', [[10, 12, 100], [120, 14, 100]], null],
    ['a move inside the slop, then a release', [[5, 5, 10]], null],
  ] as const)('%s runs: %s', (_, moves, runs) => {
    const onRight = vi.fn();
    const onLeft = vi.fn();
    const { getByTestId } = render(<Probe onRight={onRight} onLeft={onLeft} />);
    gesture(getByTestId('row'), moves as unknown as Array<[number, number, number]>);
    expect(onRight).toHaveBeenCalledTimes(runs === 'right' ? 1 : 0);
    expect(onLeft).toHaveBeenCalledTimes(runs === 'left' ? 1 : 0);
  });

  it('a vertical gesture never moves the row', () => {
    const { getByTestId } = render(<Probe onRight={() => undefined} />);
    expect(gesture(getByTestId('row'), [[10, 12, 100], [120, 14, 100]])).toEqual([0, 0]);
  });

  it('moves only towards a side that has a handler, and never past 132 px', () => {
    const onLeft = vi.fn();
    const { getByTestId } = render(<Probe onLeft={onLeft} />);
    const row = getByTestId('row');
    expect(gesture(row, [[60, 0, 100], [120, 0, 100]])).toEqual([0, 0]);
    expect(gesture(row, [[-60, 0, 100], [-200, 0, 100]])).toEqual([-60, -132]);
    expect(onLeft).toHaveBeenCalledTimes(1);
  });

  it('fires the haptic once per crossing of 96 px and reads as armed from there', () => {
    const haptic = vi.fn();
    const { getByTestId } = render(<Probe onRight={() => undefined} haptic={haptic} />);
    const row = getByTestId('row');
    fireEvent.pointerDown(row, { pointerType: 'pen', clientX: 0, clientY: 0, pointerId: 1 });
    const armed: string[] = [];
    for (const x of [50, 96, 110, 60, 100]) {
      vi.advanceTimersByTime(100);
      fireEvent.pointerMove(row, { pointerType: 'pen', clientX: x, clientY: 0, pointerId: 1 });
      armed.push(row.dataset.armed!);
    }
    expect(armed).toEqual(['false', 'true', 'true', 'false', 'true']);
    expect(haptic.mock.calls).toEqual([['light'], ['light']]);
  });

  it('returns to rest on release and stays releasing until the next press', () => {
    const { getByTestId } = render(<Probe onRight={() => undefined} />);
    const row = getByTestId('row');
    gesture(row, [[40, 0, 100]]);
    expect([row.dataset.offset, row.dataset.releasing]).toEqual(['0', 'true']);
    fireEvent.pointerDown(row, { pointerType: 'touch', clientX: 0, clientY: 0, pointerId: 1 });
    expect(row.dataset.releasing).toBe('false');
  });

  const still = (): void => undefined;
  it.each<[string, SwipeOptions, string]>([
    ['a mouse', { onRight: still }, 'mouse'],
    ['a disabled swipe', { onRight: still, disabled: true }, 'touch'],
    ['a swipe with no handler', {}, 'touch'],
  ])('%s starts nothing', (_, props, pointerType) => {
    const { getByTestId } = render(<Probe {...props} />);
    expect(gesture(getByTestId('row'), [[120, 0, 10]], pointerType)).toEqual([0]);
  });

  it('keeps the handlers across renders while the swipe stays active', () => {
    const { rerender } = render(<Probe onRight={() => undefined} />);
    rerender(<Probe onRight={() => undefined} onLeft={() => undefined} />);
    expect(seen.at(-1)!.handlers).toBe(seen[0]!.handlers);
    rerender(<Probe onRight={() => undefined} disabled />);
    expect(seen.at(-1)!.handlers).toEqual({});
  });
});
