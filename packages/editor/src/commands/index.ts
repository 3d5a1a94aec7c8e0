/**
 * The editor's named commands in one ordered table, and the keymaps built from it. The command
 * palette lists the table in its order and the formatting panel runs the same commands, so the
 * order and the ids are a contract.
 */
import { acceptCompletion, completionKeymap } from '@codemirror/autocomplete';
import { copyLineDown, defaultKeymap, historyKeymap, moveLineDown, moveLineUp } from '@codemirror/commands';
import { deleteMarkupBackward } from '@codemirror/lang-markdown';
import { closeSearchPanel, openSearchPanel } from '@codemirror/search';
import { Facet } from '@codemirror/state';
import type { Command, KeyBinding } from '@codemirror/view';
import { fenceAutoClose, fenceOpenerEnter, ruleEnter, simpleModeBlockEnter } from '../input-rules';
import { toggleRawView } from '../preview';
import { toggleTask } from '../tasks';
import { setBlockLevel, toggleBulletList, toggleOrderedList, toggleQuote, toggleTaskList } from './block-markers';
import { toggleBold, toggleHighlight, toggleItalic, toggleStrike, toggleUnderline } from './inline';
import { insertCodeBlock, insertLink, insertWikiLink } from './insert';
import { leaveEmptyPairOnEnter } from './empty-pair';
import { deleteHiddenMarkBackward, deleteHiddenMarkForward } from './hidden-marks';
import { backspaceEmptyItem, exitEmptyQuote, indentListItems, listEnter, outdentListItems } from './lists';

export interface EditorCommand {
  /** Dotted identifier; one ending in ".alt" is a second binding of the command without that ending. */
  id: string;
  /** The binding in CodeMirror's key notation ("Mod" is Ctrl, Cmd on macOS). */
  key: string;
  run: Command;
  /** When false, a declining command leaves the key to the page; absent counts as true. */
  preventDefault?: boolean;
}

/**
 * Commands whose features live in modules of their own (the find panel, focus mode, plain paste,
 * table editing): each module provides its members through this facet, and the table's commands
 * reach them here. Later providers override earlier ones member by member.
 */
export interface EditorCommandProviders {
  openFind: Command;
  openReplace: Command;
  toggleFocusView: Command;
  exitFocusMode: Command;
  pastePlain: Command;
  tableEnter: Command;
}

const declines: Command = () => false;

export const editorCommandProviders = Facet.define<Partial<EditorCommandProviders>, EditorCommandProviders>({
  combine: (values) =>
    Object.assign(
      {
        openFind: openSearchPanel,
        openReplace: openSearchPanel,
        toggleFocusView: declines,
        exitFocusMode: declines,
        pastePlain: declines,
        tableEnter: declines,
      },
      ...values,
    ),
});

function provided(name: keyof EditorCommandProviders): Command {
  return (view) => view.state.facet(editorCommandProviders)[name](view);
}

export const openFind = provided('openFind');
export const openReplace = provided('openReplace');
export const toggleFocusView = provided('toggleFocusView');
export const exitFocusMode = provided('exitFocusMode');
export const pastePlain = provided('pastePlain');
export const tableEnter = provided('tableEnter');

const headings = (suffix: string, mod: string): EditorCommand[] =>
  [1, 2, 3, 4, 5, 6].map((level) => ({ id: `format.h${level}${suffix}`, key: `${mod}-${level}`, run: setBlockLevel(level) }));

export const editorCommands: readonly EditorCommand[] = Object.freeze([
  { id: 'format.bold', key: 'Mod-b', run: toggleBold },
  { id: 'format.italic', key: 'Mod-i', run: toggleItalic },
  { id: 'format.highlight', key: 'Mod-u', run: toggleHighlight },
  { id: 'format.strike', key: 'Mod-Shift-x', run: toggleStrike },
  { id: 'format.underline', key: 'Mod-Shift-u', run: toggleUnderline },
  ...headings('', 'Mod'),
  { id: 'format.paragraph', key: 'Mod-0', run: setBlockLevel(0) },
  ...headings('.alt', 'Mod-Shift'),
  { id: 'format.paragraph.alt', key: 'Mod-Shift-0', run: setBlockLevel(0) },
  { id: 'format.bulletList', key: 'Mod-Shift-l', run: toggleBulletList },
  { id: 'format.orderedList', key: 'Mod-Shift-o', run: toggleOrderedList },
  { id: 'format.task', key: 'Mod-Shift-k', run: toggleTaskList },
  { id: 'format.quote', key: 'Mod-Shift-q', run: toggleQuote },
  { id: 'format.codeBlock', key: 'Mod-Shift-c', run: insertCodeBlock },
  { id: 'insert.link', key: 'Mod-l', run: insertLink },
  { id: 'insert.link.alt', key: 'Mod-Alt-l', run: insertLink },
  { id: 'format.orderedList.alt', key: 'Mod-Shift-7', run: toggleOrderedList },
  { id: 'format.bulletList.alt', key: 'Mod-Shift-8', run: toggleBulletList },
  { id: 'insert.wikiLink', key: 'Mod-Shift-w', run: insertWikiLink },
  { id: 'line.duplicate', key: 'Mod-d', run: copyLineDown },
  { id: 'line.moveUp', key: 'Alt-ArrowUp', run: moveLineUp },
  { id: 'line.moveDown', key: 'Alt-ArrowDown', run: moveLineDown },
  { id: 'task.toggle', key: 'Mod-Enter', run: toggleTask },
  { id: 'note.find', key: 'Mod-f', run: openFind },
  { id: 'note.replace', key: 'Mod-h', run: openReplace },
  { id: 'view.raw', key: 'Mod-e', run: toggleRawView },
  { id: 'view.raw.alt', key: 'Mod-Alt-e', run: toggleRawView },
  { id: 'note.replace.alt', key: 'Mod-Alt-h', run: openReplace },
  { id: 'view.focus', key: 'Mod-Shift-f', run: toggleFocusView },
  { id: 'paste.plain', key: 'Mod-Shift-v', run: pastePlain, preventDefault: false },
] satisfies EditorCommand[]);

/** The editor's own keys: the table, then the Enter chain, Tab, Shift-Tab, Backspace and Delete. */
export const editorKeymap: readonly KeyBinding[] = Object.freeze([
  ...editorCommands.map((command) => ({ key: command.key, run: command.run, preventDefault: command.preventDefault ?? true })),
  { key: 'Enter', run: leaveEmptyPairOnEnter },
  { key: 'Enter', run: fenceOpenerEnter },
  { key: 'Enter', run: fenceAutoClose },
  { key: 'Enter', run: ruleEnter },
  { key: 'Enter', run: tableEnter },
  { key: 'Enter', run: simpleModeBlockEnter },
  { key: 'Enter', run: exitEmptyQuote },
  { key: 'Enter', run: listEnter },
  { key: 'Tab', run: acceptCompletion },
  { key: 'Tab', run: indentListItems },
  { key: 'Shift-Tab', run: outdentListItems },
  { key: 'Backspace', run: backspaceEmptyItem },
  { key: 'Backspace', run: deleteHiddenMarkBackward },
  { key: 'Backspace', run: deleteMarkupBackward },
  { key: 'Delete', run: deleteHiddenMarkForward },
]);

/** Completion keys, Escape for the find panel and focus mode, history and CodeMirror's default keys. */
export const baseKeymap: readonly KeyBinding[] = Object.freeze([
  ...completionKeymap,
  { key: 'Escape', run: closeSearchPanel },
  { key: 'Escape', run: exitFocusMode },
  ...historyKeymap,
  ...defaultKeymap,
]);
