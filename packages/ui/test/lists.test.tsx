import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import {
  ListRow,
  ProgressBar,
  SkeletonRows,
  SyncDot,
  TreeView,
  type SwipeAction,
  type TreeNode,
} from '../src';

const action = (label: string) => {
  const onAction = vi.fn<() => void>();
  return { label, icon: null, onAction } satisfies SwipeAction;
};

describe('ListRow', () => {
  it('without onClick has no button role, is not focusable and is static', () => {
    render(<ListRow title="Заметка" />);
    const row = document.querySelector('.p-row')!;
    expect(row.hasAttribute('role')).toBe(false);
    expect(row.hasAttribute('tabindex')).toBe(false);
    expect(row.className).toBe('p-row p-row--static');
  });

  it('with onClick is a button that Enter and Space press', () => {
    const onClick = vi.fn();
    render(<ListRow title="Заметка" onClick={onClick} selected />);
    const row = screen.getByRole('button', { name: 'Заметка' });
    expect(row.getAttribute('aria-current')).toBe('true');
    fireEvent.keyDown(row, { key: 'Enter' });
    fireEvent.keyDown(row, { key: ' ' });
    fireEvent.keyDown(row, { key: 'a' });
    expect(onClick).toHaveBeenCalledTimes(2);
  });

  // Moves 100 ms apart: slow drags, so only the offset decides (a quick flick runs the action too).
  beforeEach(() => vi.useFakeTimers({ toFake: ['Date'], now: 0 }));
  afterEach(() => vi.useRealTimers());

  function swipe(pointerType: string, moves: Array<[number, number]>) {
    const row = document.querySelector('.p-row')!;
    fireEvent.pointerDown(row, { pointerType, clientX: 0, clientY: 0, pointerId: 1 });
    for (const [x, y] of moves) {
      vi.advanceTimersByTime(100);
      fireEvent.pointerMove(row, { pointerType, clientX: x, clientY: y, pointerId: 1 });
    }
    const displaced = (row as HTMLElement).style.transform;
    const underlay = document.querySelector('.p-row__underlay')?.className ?? null;
    fireEvent.pointerUp(row, { pointerType, pointerId: 1 });
    return { displaced, underlay, after: (row as HTMLElement).style.transform };
  }

  it.each([
    ['touch', 100, 'right', 'right'],
    ['pen', 100, 'right', 'right'],
    ['touch', 95, 'right', null],
    ['touch', 200, 'right', 'right'],
    ['touch', -96, 'left', 'left'],
    ['touch', 100, 'left', null],
    ['mouse', 140, 'both', null],
  ] as const)('%s swipe of %i px with %s action runs: %s', (pointerType, dx, given, runs) => {
    const right = action('Закрепить');
    const left = action('Удалить');
    render(
      <ListRow
        title="Заметка"
        onClick={() => undefined}
        swipeRight={given !== 'left' ? right : undefined}
        swipeLeft={given !== 'right' ? left : undefined}
      />,
    );
    const { displaced, after } = swipe(pointerType, [
      [dx / 2, 1],
      [dx, 2],
    ]);
    const moves = pointerType !== 'mouse' && (dx > 0 ? given !== 'left' : given !== 'right');
    expect(displaced).toBe(moves ? `translateX(${Math.max(-132, Math.min(132, dx))}px)` : '');
    expect(after).toBe('');
    expect(right.onAction).toHaveBeenCalledTimes(runs === 'right' ? 1 : 0);
    expect(left.onAction).toHaveBeenCalledTimes(runs === 'left' ? 1 : 0);
  });

  it('a gesture that starts downwards stays vertical for the rest of it', () => {
    const right = action('Закрепить');
    render(<ListRow title="Заметка" swipeRight={right} />);
    const { displaced } = swipe('touch', [
      [5, 7],
      [120, 8],
    ]);
    expect(displaced).toBe('');
    expect(right.onAction).not.toHaveBeenCalled();
  });

  it('shows the action of the current direction under the row, toned by default by direction', () => {
    render(<ListRow title="Заметка" swipeRight={action('Закрепить')} swipeLeft={{ ...action('Удалить'), tone: 'accent' }} />);
    expect(swipe('touch', [[50, 0]]).underlay).toBe('p-row__underlay p-row__underlay--start');
    expect(swipe('touch', [[-50, 0]]).underlay).toBe('p-row__underlay p-row__underlay--start');
    expect(document.querySelector('.p-row__underlay')).toBeNull();
  });
});

const tree: TreeNode[] = [
  {
    id: 'a',
    label: 'Работа',
    count: 0,
    children: [{ id: 'a/b', label: 'Встречи' }],
  },
  { id: 'c', label: 'Пустая', children: [] },
  { id: 'd', label: 'Закрыто', disabled: true, children: [{ id: 'd/e', label: 'Внутри' }] },
];

describe('TreeView', () => {
  it('shows a count of 0, and no chevron or aria-expanded for an empty children list', () => {
    render(<TreeView nodes={tree} label="Папки" />);
    const work = screen.getByRole('treeitem', { name: /Работа/ });
    expect(work.querySelector('.p-tree__count')?.textContent).toBe('0');
    expect(work.getAttribute('aria-expanded')).toBe('false');
    const empty = screen.getByRole('treeitem', { name: 'Пустая' });
    expect(empty.hasAttribute('aria-expanded')).toBe(false);
    expect(empty.querySelector('.p-tree__chevron')?.childElementCount).toBe(0);
    expect(screen.getByRole('treeitem', { name: /Закрыто/ }).hasAttribute('aria-selected')).toBe(false);
  });

  it('when controlled, a click reports the toggle and the selection but opens nothing by itself', () => {
    const onToggle = vi.fn();
    const onSelect = vi.fn();
    render(<TreeView nodes={tree} expandedIds={[]} onToggle={onToggle} onSelect={onSelect} />);
    fireEvent.click(screen.getByRole('treeitem', { name: /Работа/ }));
    expect(onToggle).toHaveBeenCalledWith('a', true);
    expect(onSelect).toHaveBeenCalledWith('a');
    expect(screen.queryByRole('treeitem', { name: 'Встречи' })).toBeNull();
  });

  it('uncontrolled: the chevron only toggles, the label expands and selects without collapsing, keys open and close', () => {
    function Harness() {
      const [selected, setSelected] = useState<string>();
      return <TreeView nodes={tree} selectedId={selected} onSelect={setSelected} />;
    }
    render(<Harness />);
    const work = screen.getByRole('treeitem', { name: /Работа/ });
    fireEvent.click(work.querySelector('.p-tree__label')!);
    expect(work.getAttribute('aria-expanded')).toBe('true');
    expect(work.getAttribute('aria-selected')).toBe('true');
    expect(screen.getByRole('treeitem', { name: 'Встречи' }).getAttribute('aria-level')).toBe('2');

    fireEvent.click(work.querySelector('.p-tree__label')!);
    expect(work.getAttribute('aria-expanded')).toBe('true');

    fireEvent.click(work.querySelector('.p-tree__chevron')!);
    expect(work.getAttribute('aria-expanded')).toBe('false');
    expect(work.getAttribute('aria-selected')).toBe('true');

    fireEvent.keyDown(work, { key: 'ArrowRight' });
    expect(work.getAttribute('aria-expanded')).toBe('true');
    fireEvent.keyDown(work, { key: 'ArrowLeft' });
    expect(work.getAttribute('aria-expanded')).toBe('false');
  });

  it('a disabled branch still expands but is never selected', () => {
    const onSelect = vi.fn();
    render(<TreeView nodes={tree} onSelect={onSelect} />);
    const closed = screen.getByRole('treeitem', { name: /Закрыто/ });
    fireEvent.click(closed);
    expect(closed.getAttribute('aria-expanded')).toBe('true');
    expect(closed.getAttribute('aria-disabled')).toBe('true');
    expect(onSelect).not.toHaveBeenCalled();
  });

  it('nodeProps add attributes to an item, and the tree’s own win', () => {
    render(
      <TreeView
        nodes={tree}
        selectedId="c"
        nodeProps={(id) => ({ draggable: true, role: 'button', 'data-node': id } as never)}
      />,
    );
    const item = screen.getByRole('treeitem', { name: 'Пустая' });
    expect(item.getAttribute('data-node')).toBe('c');
    expect(item.getAttribute('draggable')).toBe('true');
    expect(item.className).toBe('p-tree__item p-tree__item--selected');
    expect(item.style.getPropertyValue('--p-tree-level')).toBe('0');
  });

  it('gives a nested row its depth, which its indent follows', () => {
    render(<TreeView nodes={tree} expandedIds={['a']} />);
    expect(screen.getByRole('treeitem', { name: /Работа/ }).style.getPropertyValue('--p-tree-level')).toBe('0');
    expect(screen.getByRole('treeitem', { name: 'Встречи' }).style.getPropertyValue('--p-tree-level')).toBe('1');
  });
});

describe('ProgressBar', () => {
  it.each([
    [1.7, '100', '100%'],
    [-1, '0', '0%'],
    [0.424, '42', '42.4%'],
  ])('value %s reads %s', (value, now, size) => {
    render(<ProgressBar value={value} label="Импорт" />);
    const bar = screen.getByRole('progressbar', { name: 'Импорт' });
    expect([bar.getAttribute('aria-valuemin'), bar.getAttribute('aria-valuemax'), bar.getAttribute('aria-valuenow')]).toEqual([
      '0',
      '100',
      now,
    ]);
    expect(bar.querySelector<HTMLElement>('.p-progress__fill')!.style.inlineSize).toBe(size);
  });

  it('without a value slides and has no value attributes', () => {
    render(<ProgressBar label="Синхронизация" />);
    const bar = screen.getByRole('progressbar');
    expect(bar.className).toBe('p-progress p-progress--indeterminate');
    expect(bar.hasAttribute('aria-valuenow')).toBe(false);
  });
});

it('SkeletonRows renders the asked number of placeholder rows', () => {
  render(<SkeletonRows rows={3} label="Загружаем" />);
  const status = screen.getByRole('status', { name: 'Загружаем' });
  expect(status.getAttribute('aria-busy')).toBe('true');
  const rows = status.querySelectorAll('.p-skeleton-row');
  expect(rows.length).toBe(3);
  for (const row of rows) {
    const parts = [...row.children] as HTMLElement[];
    expect(parts.map((p) => [p.className, p.style.width])).toEqual([
      ['p-skeleton p-skeleton--title', ''],
      ['p-skeleton p-skeleton--line', '92%'],
      ['p-skeleton p-skeleton--line', '64%'],
    ]);
  }
});

it.each([
  ['offline', 'p-sync-dot'],
  ['error', 'p-sync-dot p-sync-dot--error'],
] as const)('SyncDot %s has classes %s', (status, classes) => {
  render(<SyncDot status={status} label="Статус" />);
  const dot = screen.getByRole('img', { name: 'Статус' });
  expect(dot.className).toBe(classes);
  expect(dot.title).toBe('Статус');
});
