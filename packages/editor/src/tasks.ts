/**
 * Task items: ticking a box from the keyboard or the pointer, and (with the move-done setting on)
 * letting a ticked item sink below the open ones of its block.
 */
import { Compartment, Facet, type ChangeSpec, type EditorState, type Extension } from '@codemirror/state';
import type { Command, EditorView } from '@codemirror/view';
import { editorRuntime } from './runtime';

const TASK_LINE = /^([ \t]*)((?:[-*+]|\d+[.)])[ \t]+)\[([ xX])\]/;

/** Move done tasks to the bottom of their block; the last value provided wins. */
export const moveDoneFacet = Facet.define<boolean, boolean>({
  combine: (values) => values[values.length - 1] ?? false,
});

const moveDoneCompartment = new Compartment();

/** The move-done setting in its own compartment, so that it is switched without rebuilding the editor. */
export function moveDoneSetting(initial = false): Extension {
  return moveDoneCompartment.of(moveDoneFacet.of(initial));
}

export function setMoveDone(view: EditorView, value: boolean): void {
  if (view.state.facet(moveDoneFacet) === value) return;
  view.dispatch({ effects: moveDoneCompartment.reconfigure(moveDoneFacet.of(value)) });
}

interface TaskLine {
  indent: string;
  done: boolean;
  /** The position of the marker character between the brackets. */
  marker: number;
}

function taskLine(state: EditorState, lineNumber: number): TaskLine | null {
  const line = state.doc.line(lineNumber);
  const match = TASK_LINE.exec(line.text);
  if (!match) return null;
  return { indent: match[1]!, done: match[3] !== ' ', marker: line.from + match[1]!.length + match[2]!.length + 1 };
}

/** The reorder of the task block around the line (open items first, then done ones), or null when nothing moves. */
export function moveDoneTasks(state: EditorState, lineNumber: number): ChangeSpec | null {
  if (!state.facet(moveDoneFacet)) return null;
  const own = taskLine(state, lineNumber);
  if (!own) return null;
  const inBlock = (n: number) => n >= 1 && n <= state.doc.lines && taskLine(state, n)?.indent === own.indent;
  let first = lineNumber;
  let last = lineNumber;
  while (inBlock(first - 1)) first--;
  while (inBlock(last + 1)) last++;
  if (last === first) return null;
  const lines: { text: string; done: boolean }[] = [];
  for (let n = first; n <= last; n++) lines.push({ text: state.doc.line(n).text, done: taskLine(state, n)!.done });
  const ordered = [...lines.filter((l) => !l.done), ...lines.filter((l) => l.done)];
  if (ordered.every((l, i) => l === lines[i])) return null;
  return { from: state.doc.line(first).from, to: state.doc.line(last).to, insert: ordered.map((l) => l.text).join('\n') };
}

/** Flips the task box of the line at the position; false when that line holds no task. */
export function toggleTaskAt(view: EditorView, pos: number): boolean {
  const lineNumber = view.state.doc.lineAt(pos).number;
  const task = taskLine(view.state, lineNumber);
  if (!task) return false;
  view.dispatch({ changes: { from: task.marker, to: task.marker + 1, insert: task.done ? ' ' : 'x' }, userEvent: 'input' });
  const reorder = moveDoneTasks(view.state, lineNumber);
  if (reorder) view.dispatch({ changes: reorder, userEvent: 'input' });
  view.state.facet(editorRuntime).haptic('light');
  return true;
}

/** Flips the task box of the cursor's line. */
export const toggleTask: Command = (view) => toggleTaskAt(view, view.state.selection.main.head);
