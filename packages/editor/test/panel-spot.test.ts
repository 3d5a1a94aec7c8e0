import { describe, expect, it } from 'vitest';
import { clampPosition, spotOf, spotStyle } from '../src/panel';

const area = { width: 1000, height: 600 };
const box = { width: 400, height: 50 };

describe('floating panel spot', () => {
  it.each([
    ['upper left quarter', 100, 40, { side: 'start', block: 'start', inline: 100, offset: 40 }],
    ['lower right quarter', 550, 500, { side: 'end', block: 'end', inline: 50, offset: 50 }],
    ['centre just right of the middle', 300.4, 275, { side: 'end', block: 'end', inline: 300, offset: 275 }],
  ])('%s', (_name, x, y, spot) => expect(spotOf(x, y, area, box)).toEqual(spot));

  it('keeps its distances from its edges when the area grows, capped by the room left', () => {
    const spot = spotOf(550, 500, area, box);
    expect(spotStyle(spot, { width: 1400, height: 900 }, box)).toEqual({ right: '50px', bottom: '50px' });
    expect(spotStyle({ ...spot, inline: 5000 }, area, box)).toEqual({ right: '600px', bottom: '50px' });
    expect(spotStyle({ ...spot, inline: 5000 }, null, null)).toEqual({ right: '5000px', bottom: '50px' });
  });

  it('without a spot: centred 16 px above the bottom', () => {
    expect(spotStyle(null, area, box)).toEqual({ left: '300px', top: '534px' });
    expect(spotStyle(null, null, null)).toEqual({ left: '50%', transform: 'translateX(-50%)', bottom: '16px' });
  });

  it('a dragged box is clamped into the area', () => {
    expect(clampPosition(-20, 900, area, box)).toEqual({ x: 0, y: 550 });
    expect(clampPosition(10, 10, { width: 300, height: 40 }, box)).toEqual({ x: 0, y: 0 });
  });
});
