import { Decoration, EditorView, WidgetType } from '@codemirror/view';
import { describe, expect, it, vi } from 'vitest';
import { defaultEditorRuntime, gotoTrailingLine, linkDestination } from '../src';
import { editorOn, run } from './commands/fixture';

/** A drawn task box over each "[ ]" or "[x]", as the preview's widget draws it; it lets the editor see its clicks. */
class Box extends WidgetType {
  override ignoreEvent() {
    return false;
  }

  toDOM() {
    const box = document.createElement('span');
    box.className = 'cm-p-taskbox';
    return box;
  }
}
const boxes = EditorView.decorations.of((view) => {
  const ranges = [];
  for (const match of view.state.doc.toString().matchAll(/\[[ xX]\]/g)) ranges.push(Decoration.replace({ widget: new Box() }).range(match.index, match.index + 3));
  return Decoration.set(ranges);
});

describe('a click on a task box', () => {
  it('ticks the task of its line, sinks it with move-done on, and is consumed', () => {
    const haptic = vi.fn();
    const editor = editorOn('- [ ] a\n- [ ] b', { extra: boxes, moveDoneToBottom: true, runtime: { ...defaultEditorRuntime, haptic } });
    const box = editor.view.contentDOM.querySelectorAll('.cm-p-taskbox')[0]!;
    const event = new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, detail: 1 });
    box.dispatchEvent(event);
    expect(editor.view.state.doc.toString()).toBe('- [ ] b\n- [x] a');
    expect(event.defaultPrevented).toBe(true);
    expect(haptic).toHaveBeenCalledWith('light');
    editor.view.destroy();
  });
});

describe('a click below the text', () => {
  it.each([
    ['a note ending in text gets one empty line with the cursor on it', 'te⸱xt', true, 'text\n⸱'],
    ['below again the cursor only goes back to that line', 'te⸱xt\n', true, 'text\n⸱'],
    ['already there: nothing to do', 'text\n⸱', false, 'text\n⸱'],
    ['an empty note', '⸱', false, '⸱'],
  ])('%s', (_name, before, handled, after) => {
    expect(run(before, gotoTrailingLine)).toEqual([handled, after]);
  });
});

describe('link destinations', () => {
  it.each([
    ['[a](https://x.ru)', 'https://x.ru'],
    ['[a](files/report.pdf "Отчёт")', 'files/report.pdf'],
    ['[a](<files/my report.pdf>)', 'files/my report.pdf'],
    ['[a]( spaced )', 'spaced'],
    ['[a]()', ''],
    ['[a]', ''],
  ])('%s', (link, destination) => {
    expect(linkDestination(link)).toBe(destination);
  });
});
