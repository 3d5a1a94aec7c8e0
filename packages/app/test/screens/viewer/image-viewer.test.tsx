// The image viewer in the page: a drag closes it only from 120 px, and a drawn rectangle is cropped.
import { act, fireEvent, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ImageViewer } from '../../../src/screens/viewer/ImageViewer';
import { renderWithApp } from '../../shell/render';

const pointer = (type: string, clientX: number, clientY: number) => new MouseEvent(type, { bubbles: true, clientX, clientY });

function press(target: Element, from: [number, number], to: [number, number]) {
  act(() => {
    target.dispatchEvent(pointer('pointerdown', ...from));
    target.dispatchEvent(pointer('pointermove', ...to));
    target.dispatchEvent(pointer('pointerup', ...to));
  });
}

describe('ImageViewer', () => {
  it.each([
    [119, false],
    [120, true],
  ])('a downward drag of %i px closes it: %s', (distance, closes) => {
    const onClose = vi.fn();
    renderWithApp(<ImageViewer src="blob:image" alt="Images/a.png" onClose={onClose} />);
    press(screen.getByRole('dialog', { name: 'Images/a.png' }), [10, 100], [10, 100 + distance]);
    expect(onClose).toHaveBeenCalledTimes(closes ? 1 : 0);
  });

  it('crops to the rectangle drawn over the image, and leaves crop mode once it succeeded', async () => {
    const onCrop = vi.fn(async () => true);
    renderWithApp(<ImageViewer src="blob:image" alt="" onClose={() => undefined} onCrop={onCrop} />);
    const viewer = screen.getByRole('dialog', { name: 'Вложения' });
    const image = viewer.querySelector('img')!;
    image.getBoundingClientRect = () => ({ left: 100, top: 100, width: 200, height: 100, right: 300, bottom: 200, x: 100, y: 100, toJSON: () => ({}) });
    fireEvent.click(screen.getByRole('button', { name: 'Обрезать' }));
    const apply = screen.getByRole('button', { name: 'Применить' }) as HTMLButtonElement;
    expect(apply.disabled).toBe(true);
    // 1 % wide, however tall: still refused.
    press(viewer, [150, 110], [152, 190]);
    expect(apply.disabled).toBe(true);
    press(viewer, [150, 110], [250, 400]);
    expect(apply.disabled).toBe(false);
    await act(async () => fireEvent.click(apply));
    expect(onCrop).toHaveBeenCalledWith({ x: 0.25, y: 0.1, width: 0.5, height: 0.9 });
    expect(screen.queryByRole('button', { name: 'Применить' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Обрезать' })).toBeTruthy();
  });

  it('steps the width with − and + and offers the own size once a width is set', () => {
    const onWidth = vi.fn();
    const { rerender } = renderWithApp(<ImageViewer src="blob:image" alt="a" onClose={() => undefined} onWidth={onWidth} />);
    expect(screen.queryByRole('button', { name: 'Свой размер' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Уже' }));
    expect(onWidth).toHaveBeenLastCalledWith(720);
    rerender(<ImageViewer src="blob:image" alt="a" onClose={() => undefined} onWidth={onWidth} width={720} />);
    fireEvent.click(screen.getByRole('button', { name: 'Шире' }));
    expect(onWidth).toHaveBeenLastCalledWith(null);
    fireEvent.click(screen.getByRole('button', { name: 'Свой размер' }));
    expect(onWidth).toHaveBeenLastCalledWith(null);
  });
});
