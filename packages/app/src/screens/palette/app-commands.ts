/**
 * The palette's command list: the application commands with the key texts they show, the two view
 * commands, and, on a note, the editor's named commands running on the editor on screen.
 */
import { editorCommands, type EditorCommand } from '@pernoka/editor';
import type { AppController } from '../../controller';
import type { UiStrings } from '../../i18n';
import type { AppState } from '../../state';

export interface PaletteItem {
  id: string;
  /** The heading text of the item's group. */
  group: string;
  label: string;
  /** The key text shown beside the label. */
  hotkey?: string;
  run: () => void;
}

/** What the commands run: the application controller's operations. */
export type PaletteActions = Pick<
  AppController,
  | 'createNote'
  | 'togglePalette'
  | 'navigate'
  | 'toggleLibrary'
  | 'openSettings'
  | 'setPinned'
  | 'openQuickNote'
  | 'toggleFocusMode'
  | 'toggleRawMode'
  | 'openTag'
  | 'openFolder'
  | 'openNote'
>;

/** The state the command list is built from. */
export type CommandState = Pick<AppState, 'route' | 'notes' | 'folder'>;

/** The key texts of the application commands, the same on every system. */
export const appHotkeys: Readonly<Record<string, string>> = Object.freeze({
  'app.newNote': 'Ctrl+N',
  'app.newNoteHere': 'Ctrl+Shift+N',
  'app.palette': 'Ctrl+P',
  'app.globalSearch': 'Ctrl+Shift+S',
  'app.toggleLibrary': 'Ctrl+\\',
  'app.settings': 'Ctrl+,',
  'app.togglePin': 'Ctrl+Shift+P',
  'app.exportNote': 'Ctrl+Shift+E',
  'app.quickNote': 'Ctrl+Alt+N',
});

const KEY_NAMES: Readonly<Record<string, string>> = { Mod: 'Ctrl', ArrowUp: '↑', ArrowDown: '↓' };

/** A binding in the editor's notation as shown: "Mod-Shift-x" gives "Ctrl+Shift+X". */
export function hotkeyLabel(binding: string): string {
  return binding
    .split('-')
    .map((part) => KEY_NAMES[part] ?? (part.length === 1 ? part.toUpperCase() : part))
    .join('+');
}

/** The shown keys of an editor command, with its ".alt" binding after a slash; null for an unknown id. */
export function commandHotkey(id: string): string | null {
  const entry = editorCommands.find((command) => command.id === id);
  if (!entry) return null;
  const second = editorCommands.find((command) => command.id === `${id}.alt`);
  return second ? `${hotkeyLabel(entry.key)} / ${hotkeyLabel(second.key)}` : hotkeyLabel(entry.key);
}

/** The label of an editor command in the given texts, or null for an id without one. */
export function editorCommandLabel(id: string, texts: UiStrings['commands']): string | null {
  const heading = /^format\.h([1-6])$/.exec(id);
  if (heading) return texts.heading(Number(heading[1]));
  const labels: Record<string, string> = {
    'format.bold': texts.bold,
    'format.italic': texts.italic,
    'format.highlight': texts.highlight,
    'format.strike': texts.strike,
    'format.underline': texts.underline,
    'format.paragraph': texts.paragraph,
    'format.bulletList': texts.bulletList,
    'format.orderedList': texts.orderedList,
    'format.task': texts.checkbox,
    'format.quote': texts.quote,
    'format.codeBlock': texts.codeBlock,
    'insert.link': texts.link,
    'insert.wikiLink': texts.wikiLink,
    'line.duplicate': texts.duplicateLine,
    'line.moveUp': texts.moveLineUp,
    'line.moveDown': texts.moveLineDown,
    'task.toggle': texts.toggleTask,
    'note.find': texts.findInNote,
    'note.replace': texts.replaceInNote,
    'view.raw': texts.toggleRaw,
    'view.focus': texts.focusMode,
    'paste.plain': texts.pastePlain,
  };
  return Object.hasOwn(labels, id) ? labels[id] : null;
}

/** Pins or unpins the note on screen; nothing outside a note or for a note no longer listed. */
export function togglePinOfRoute(actions: Pick<AppController, 'setPinned'>, state: CommandState): Promise<void> | null {
  if (state.route.name !== 'note') return null;
  const path = state.route.id;
  const note = state.notes.find((candidate) => candidate.path === path);
  return note ? actions.setPinned(path, !note.pinned) : null;
}

/** The editor view the editor commands run on, when a note editor is on screen. */
export type EditorViewSource = () => Parameters<EditorCommand['run']>[0] | null;

const quiet = (work: Promise<unknown> | null) => void work?.catch(() => undefined);

/**
 * The command list in its order: the ten application commands, the two view commands, and on a note
 * route every editor command but the view commands and the second bindings.
 */
export function commandList(state: CommandState, strings: UiStrings, actions: PaletteActions, editorView: EditorViewSource): PaletteItem[] {
  const texts = strings.commands;
  const group = strings.palette.groups.commands;
  const app: [string, string, () => void][] = [
    ['app.newNote', texts.newNote, () => quiet(actions.createNote())],
    [
      'app.newNoteHere',
      texts.newNoteHere,
      () => quiet(state.folder !== null ? actions.createNote(state.folder) : actions.createNote()),
    ],
    ['app.palette', texts.palette, () => actions.togglePalette(true)],
    ['app.globalSearch', texts.globalSearch, () => actions.navigate({ name: 'search' })],
    ['app.toggleLibrary', texts.toggleLibrary, () => actions.toggleLibrary()],
    ['app.settings', texts.settings, () => actions.openSettings('appearance')],
    ['app.help', strings.help.open, () => actions.navigate({ name: 'help' })],
    ['app.togglePin', texts.togglePin, () => quiet(togglePinOfRoute(actions, state))],
    ['app.exportNote', texts.exportNote, () => actions.navigate({ name: 'settings', section: 'transfer' })],
    ['app.quickNote', texts.quickNote, () => actions.openQuickNote()],
  ];
  const items: PaletteItem[] = app.map(([id, label, run]) => {
    const hotkey = appHotkeys[id];
    return hotkey === undefined ? { id, group, label, run } : { id, group, label, hotkey, run };
  });
  items.push(
    { id: 'view.focus', group, label: texts.focusMode, hotkey: commandHotkey('view.focus') ?? undefined, run: () => actions.toggleFocusMode() },
    { id: 'view.raw', group, label: texts.toggleRaw, hotkey: commandHotkey('view.raw') ?? undefined, run: () => actions.toggleRawMode() },
  );
  if (state.route.name !== 'note') return items;
  for (const entry of editorCommands) {
    if (entry.id === 'view.focus' || entry.id === 'view.raw' || entry.id.endsWith('.alt')) continue;
    items.push({
      id: entry.id,
      group,
      label: editorCommandLabel(entry.id, texts) ?? entry.id,
      hotkey: commandHotkey(entry.id) ?? hotkeyLabel(entry.key),
      run: () => {
        const view = editorView();
        if (!view) return;
        entry.run(view);
        view.focus();
      },
    });
  }
  return items;
}
