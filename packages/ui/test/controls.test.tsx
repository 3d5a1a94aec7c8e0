import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import {
  Button,
  FilterChip,
  IconButton,
  PinDots,
  SearchField,
  SegmentedControl,
  Switch,
  TextField,
  joinClasses,
  type SegmentOption,
} from '../src';

it('joinClasses keeps the truthy parts in order', () => {
  expect(joinClasses('p-btn', false, '', null, undefined, 'p-btn--full')).toBe('p-btn p-btn--full');
});

describe('Button', () => {
  it('while loading is disabled, busy, and shows the spinner face over the kept normal face', () => {
    render(
      <Button loading loadingLabel="Сохраняем" variant="secondary" size="compact" className="x">
        Сохранить
      </Button>,
    );
    const button = screen.getByRole('button');
    expect(button.className).toBe('p-btn p-btn--secondary p-btn--compact x');
    expect((button as HTMLButtonElement).disabled).toBe(true);
    expect(button.getAttribute('aria-busy')).toBe('true');
    const [normal, busy] = button.querySelectorAll('.p-btn__face');
    expect(normal.className).toContain('p-btn__face--hidden');
    expect(normal.getAttribute('aria-hidden')).toBe('true');
    expect(busy.textContent).toBe('Сохраняем');
    expect(busy.querySelector('.p-spinner__svg')?.getAttribute('width')).toBe('14');
  });

  it('disables only for disabled exactly true, and its own attributes win over passed ones', () => {
    render(
      <Button disabled={'true' as unknown as boolean} {...({ type: 'submit' } as object)} aria-busy="false">
        Да
      </Button>,
    );
    const button = screen.getByRole('button') as HTMLButtonElement;
    expect(button.disabled).toBe(false);
    expect(button.type).toBe('submit');
    expect(button.hasAttribute('aria-busy')).toBe(false);
    expect(button.className).toBe('p-btn p-btn--primary');
  });

  it('the icon button uses its label as name and tooltip', () => {
    render(<IconButton icon={null} label="Поиск" tone="accent" size="compact" />);
    const button = screen.getByRole('button', { name: 'Поиск' });
    expect(button.title).toBe('Поиск');
    expect(button.className).toBe('p-icon-btn p-icon-btn--accent p-icon-btn--compact');
  });
});

describe('TextField error rule', () => {
  function Field({ showError }: { showError?: boolean }) {
    const [value, setValue] = useState('');
    return (
      <TextField
        label="Пароль"
        hint="Не меньше 8 символов"
        error="Слишком короткий"
        showError={showError}
        value={value}
        onChange={(e) => setValue(e.target.value)}
      />
    );
  }

  it('shows the error after leaving the field, hides it while typing, shows it on the next blur', () => {
    render(<Field />);
    const input = screen.getByLabelText('Пароль');
    const id = input.id;
    expect(id.startsWith('p-field-')).toBe(true);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(input.getAttribute('aria-describedby')).toBe(`${id}-hint`);

    fireEvent.blur(input);
    expect(screen.getByRole('alert').id).toBe(`${id}-error`);
    expect(input.getAttribute('aria-invalid')).toBe('true');
    expect(input.getAttribute('aria-describedby')).toBe(`${id}-error ${id}-hint`);
    expect(document.querySelector('.p-field__hint')).toBeNull();

    fireEvent.change(input, { target: { value: 'a' } });
    expect(screen.queryByRole('alert')).toBeNull();
    expect(input.hasAttribute('aria-invalid')).toBe(false);
    fireEvent.blur(input);
    expect(screen.getByRole('alert').textContent).toBe('Слишком короткий');
  });

  it.each([
    [true, true],
    [false, false],
  ])('showError %s forces the message regardless of blur: %s', (showError, shown) => {
    render(<Field showError={showError} />);
    fireEvent.blur(screen.getByLabelText('Пароль'));
    expect(screen.queryByRole('alert') !== null).toBe(shown);
  });
});

describe('SearchField', () => {
  it.each([
    ['', true, false],
    [undefined, true, false],
    ['кот', false, false],
    ['кот', true, true],
  ])('value %j with onClear %s shows the clear button: %s', (value, withClear, shown) => {
    render(<SearchField label="Поиск" value={value} onChange={() => undefined} onClear={withClear ? () => undefined : undefined} />);
    expect(screen.getByRole('searchbox', { name: 'Поиск' }).getAttribute('type')).toBe('search');
    expect(screen.queryByRole('button') !== null).toBe(shown);
  });

  it('names the clear button by the label when there is no clear label', () => {
    const onClear = vi.fn();
    render(<SearchField label="Поиск" value="кот" onChange={() => undefined} onClear={onClear} />);
    fireEvent.click(screen.getByRole('button', { name: 'Поиск' }));
    expect(onClear).toHaveBeenCalledTimes(1);
  });
});

describe('SegmentedControl', () => {
  const options = (disabled: string[]): SegmentOption[] =>
    ['A', 'B', 'C'].map((v) => ({ value: v, label: v, disabled: disabled.includes(v) }));

  it.each([
    ['A', [], 'ArrowRight', 'B'],
    ['A', ['B'], 'ArrowRight', 'C'],
    ['A', ['B'], 'ArrowLeft', 'C'],
    ['C', [], 'ArrowDown', 'A'],
    ['A', [], 'ArrowUp', 'C'],
    ['A', ['B', 'C'], 'ArrowRight', 'A'],
    ['Z', [], 'ArrowRight', 'B'],
  ])('from %s with %j disabled, %s selects %s', (value, disabled, key, expected) => {
    const onChange = vi.fn();
    render(<SegmentedControl label="Вид" options={options(disabled)} value={value} onChange={onChange} />);
    const start = screen.getAllByRole('radio')[0];
    fireEvent.keyDown(start, { key });
    expect(onChange).toHaveBeenCalledWith(expected);
    expect(document.activeElement?.textContent).toBe(expected);
  });

  it('marks the chosen option, keeps only it in the tab order and slides the indicator under it', () => {
    const { rerender } = render(<SegmentedControl label="Вид" options={options([])} value="C" onChange={() => undefined} />);
    const radios = screen.getAllByRole('radio');
    expect(radios.map((r) => [r.getAttribute('aria-checked'), r.tabIndex])).toEqual([
      ['false', -1],
      ['false', -1],
      ['true', 0],
    ]);
    const indicator = document.querySelector<HTMLElement>('.p-segmented__indicator')!;
    expect(indicator.style.transform).toBe('translateX(calc(2 * 100%))');
    // jsdom normalises the division; the column share is what matters.
    expect(indicator.style.inlineSize).toMatch(/^calc\(0\.333+ \* \(100% - 6px\)\)$/);

    rerender(<SegmentedControl label="Вид" options={options([])} value="nothing" onChange={() => undefined} />);
    expect(screen.getAllByRole('radio').every((r) => r.getAttribute('aria-checked') === 'false' && r.tabIndex === -1)).toBe(true);
    expect(indicator.style.transform).toBe('translateX(calc(0 * 100%))');
  });

  it('a click calls onChange also for the chosen option', () => {
    const onChange = vi.fn();
    render(<SegmentedControl options={options([])} value="A" onChange={onChange} />);
    fireEvent.click(screen.getByRole('radio', { name: 'A' }));
    expect(onChange).toHaveBeenCalledWith('A');
  });
});

describe('FilterChip', () => {
  it('without onReset is one pressed-state button', () => {
    render(<FilterChip active>работа</FilterChip>);
    const chip = screen.getByRole('button', { name: 'работа' });
    expect(chip.getAttribute('aria-pressed')).toBe('true');
    expect(chip.className).toBe('p-filter p-filter--active');
  });

  it('with onReset disabling it disables both buttons', () => {
    render(
      <FilterChip onReset={() => undefined} resetLabel="Сбросить" disabled>
        неделя
      </FilterChip>,
    );
    const buttons = screen.getAllByRole('button') as HTMLButtonElement[];
    expect(buttons.map((b) => [b.className, b.disabled])).toEqual([
      ['p-filter__main', true],
      ['p-filter__reset', true],
    ]);
    expect(buttons[0].parentElement?.className).toBe('p-filter p-filter--with-reset');
  });
});

it.each([
  [0, 6, 0],
  [3, 6, 3],
  [9, 6, 6],
  [2, 4, 2],
])('PinDots filled %i of %i fills %i dots', (filled, length, expected) => {
  render(<PinDots filled={filled} length={length} label="ПИН" />);
  const box = screen.getByRole('img', { name: 'ПИН' });
  expect(box.querySelectorAll('.p-pin__dot').length).toBe(length);
  expect(box.querySelectorAll('.p-pin__dot--filled').length).toBe(expected);
});

it('Switch is a check box with the switch role that toggles from anywhere on it', () => {
  const onChange = vi.fn();
  render(<Switch label="Орфография" onChange={onChange} />);
  const input = screen.getByRole('switch', { name: 'Орфография' }) as HTMLInputElement;
  expect(input.type).toBe('checkbox');
  expect(input.id.startsWith('p-switch-')).toBe(true);
  fireEvent.click(document.querySelector('.p-switch__track')!);
  expect(input.checked).toBe(true);
  expect(onChange).toHaveBeenCalledTimes(1);
});
