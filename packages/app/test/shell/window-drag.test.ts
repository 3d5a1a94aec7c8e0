import { bindDragRegions, DRAG_REGION_ATTRIBUTE } from '../../src/host/facilities/window-drag';

const invoked = vi.hoisted(() => [] as [string, unknown][]);
vi.mock('../../src/host/bridge', () => ({
  invoke: async (command: string, args: unknown) => void invoked.push([command, args]),
}));

describe('drag regions', () => {
  let stop: () => void;
  let bar: HTMLElement;
  let button: HTMLElement;
  beforeEach(() => {
    invoked.length = 0;
    bar = document.body.appendChild(document.createElement('div'));
    bar.setAttribute(DRAG_REGION_ATTRIBUTE, 'true');
    button = bar.appendChild(document.createElement('button'));
    stop = bindDragRegions(document);
  });
  afterEach(() => {
    stop();
    bar.remove();
  });

  const press = (target: Element, init: MouseEventInit = {}) =>
    target.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0, detail: 1, screenX: 100, screenY: 10, ...init }));
  const move = (x: number, buttons = 1) => document.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, buttons, screenX: x, screenY: 10 }));

  it.each([
    ['a press and a drag on the bar', () => (press(bar), move(101), move(104)), 1],
    ['a press without travel', () => (press(bar), move(101), document.dispatchEvent(new MouseEvent('mouseup'))), 0],
    ['a drag that starts on a button of the bar', () => (press(button), move(140)), 0],
    ['a drag with the secondary button', () => (press(bar, { button: 2 }), move(140, 2)), 0],
    ['the second press of a double click', () => (press(bar, { detail: 2 }), move(140)), 0],
    ['a move after the button was let go elsewhere', () => (press(bar), move(140, 0), move(150)), 0],
  ])('%s', (_, gesture, moves) => {
    gesture();
    expect(invoked).toEqual(Array(moves).fill(['plugin:window|start_dragging', { label: 'main' }]));
  });
});
