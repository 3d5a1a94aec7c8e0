import { HELP_KEYS as K } from '../brand';
import { pluralEn } from '../plural';
import type { UiTextTable } from '../types';

// English interface texts of the note editor screen, the quick note, the help screen, the command palette
// and the share sheet. The editor core's own texts (`EditorStrings`) are not here: they exist in Russian
// only and belong to the editor.

type T = UiTextTable;

const wordsEn = (n: number) => `${n} ${pluralEn(n, 'word', 'words')}`;

export const note: T['note'] = {
  info: 'Info',
  raw: 'Show markup',
  modeSimple: 'Simple mode',
  modePro: 'Professional mode',
  markupShow: 'Show all markup',
  markupHide: 'Hide markup',
  focus: 'Focus',
  focusHint: 'focus · Esc to exit',
  lockNow: 'Lock now',
  share: 'Share',
  shareCopied: 'Note text copied',
  shareFailed: (detail) => (detail ? `Could not share · ${detail}` : 'Could not share'),
  backlinksTitle: (n) => `↩ LINKS TO THIS NOTE · ${n}`,
  statusChanged: 'changed just now',
  statusAutosave: 'autosave — always',
  statusWords: wordsEn,
  titlePlaceholder: 'Note title',
  placeholder: 'Just write. The first line becomes the title, a #tag becomes a tag, and everything saves itself',
  infoPanel: {
    title: 'Info',
    created: 'Created',
    updated: 'Modified',
    stats: 'Length',
    chars: (n) => `${n} ${pluralEn(n, 'character', 'characters')}`,
    readingTime: (minutes) => `${minutes} min read`,
    attachments: 'Attachments',
    backlinks: 'Linked from',
    actions: 'Actions',
    path: 'File',
    pathCopied: 'Path copied',
  },
};

export const quickNote: T['quickNote'] = {
  title: 'Quick note',
  open: 'Open quick note',
  placeholder: 'What do you want to write down?',
  fieldLabel: 'Quick note text',
  folderLabel: 'Folder',
  rootFolder: 'All notes',
  attach: 'Attach an image',
  voice: 'Dictate',
  save: 'Save',
  saving: 'Saving',
  saved: 'Quick note added',
  open2: 'Open',
};

export const help: T['help'] = {
  title: 'Help',
  open: 'Help',
  hotkeyGroups: [
    {
      title: 'TEXT',
      items: [
        ['Bold', K.bold],
        ['Italic', K.italic],
        ['Highlight', K.highlight],
        ['Strikethrough', K.strike],
        ['Underline', K.underline],
        ['Headings 1–6', K.headings],
        ['Body text', K.body],
        ['Quote', K.quote],
        ['Code block', K.codeBlock],
      ],
    },
    {
      title: 'LISTS AND TASKS',
      items: [
        ['Bulleted list', K.bulletList],
        ['Numbered list', K.orderedList],
        ['Checklist', K.checklist],
        ['Toggle task', K.toggleTask],
      ],
    },
    {
      title: 'LINKS AND LINES',
      items: [
        ['Link', K.link],
        ['Wiki link', K.wikiLink],
        ['Duplicate line', K.duplicateLine],
        ['Move line', K.moveLine],
        ['Paste without formatting', K.pastePlain],
      ],
    },
    {
      title: 'NOTES AND WINDOW',
      items: [
        ['New note', K.newNote],
        ['New note in this folder', K.newNoteHere],
        ['Search notes', K.search],
        ['Command palette', K.palette],
        ['Find in note', K.find],
        ['Replace', K.replace],
        ['Library', K.library],
        ['Settings', K.settings],
        ['Focus mode', K.focus],
        ['Show markup', K.markup],
        ['Pin note', K.pin],
        ['Export note', K.exportNote],
      ],
    },
  ],
  markdownTitle: 'Markdown syntax',
  markdownIntro:
    'Notes are plain .md files. The markup stays in the file even when simple mode hides it: any other editor sees the same thing.',
  markdown: [
    ['# Heading', 'first-level heading; ## for the second, and so on up to ######'],
    ['**bold**', 'bold type'],
    ['*italic*', 'italics'],
    ['~~strikethrough~~', 'struck-through text'],
    ['==highlight==', 'highlighter marking'],
    ['`code`', 'monospaced fragment inside a line'],
    ['```', 'code block: a line of three backticks before and after it'],
    ['> quote', 'quote'],
    ['> [!note] text', 'callout — a prominent box inside the text'],
    ['- item', 'bulleted list; 1. for a numbered one'],
    ['- [ ] task', 'checklist; a checked item is - [x]'],
    ['---', 'full-width divider'],
    ['[text](address)', 'link'],
    ['![](attachments/file.png)', 'image from the attachments'],
    ['[[Note]]', 'link to another note by its title'],
    ['#tag and #tag/nested', 'tag; nested tags are written with a slash'],
    ['| a | b |', 'table: a header row with a row of hyphens under it'],
  ],
  updatesTitle: 'Updates',
  updates: [
    'On a computer, the app checks for a new version shortly after it starts and then once a day, and asks before installing it. Nothing is updated without your consent.',
    'On Android, updates come through the app store, as for any other app.',
    'In the browser you always get the latest version: there is nothing to update, just reload the page.',
    'Updates never touch your notes: they stay in your folder as plain files, exactly as they were.',
  ],
  footer:
    'The formatting panel offers the same actions. Where two shortcuts are listed, the second one is for web browsers, which keep Ctrl+1…8, Ctrl+0, Ctrl+L and Ctrl+E for themselves. Both work in the apps.',
};

export const palette: T['palette'] = {
  label: 'Command palette',
  placeholder: 'Command, note, #tag or > setting',
  groups: {
    commands: 'COMMANDS',
    notes: 'NOTES',
    folders: 'FOLDERS',
    tags: 'TAGS',
    settings: 'SETTINGS',
  },
  footer: '↑↓ — select · ↵ — open · # — tags · > — settings',
  empty: 'Nothing found',
};

export const commands: T['commands'] = {
  newNote: 'New note',
  newNoteHere: 'New note in the current folder',
  palette: 'Command palette',
  focusMode: 'Focus mode',
  findInNote: 'Find in note',
  replaceInNote: 'Replace in note',
  globalSearch: 'Global search',
  toggleRaw: 'Show markup',
  toggleLibrary: 'Show library',
  bold: 'Bold',
  italic: 'Italic',
  highlight: 'Highlight',
  strike: 'Strikethrough',
  underline: 'Underline',
  heading: (level) => `Heading H${level}`,
  paragraph: 'Plain paragraph',
  bulletList: 'Bulleted list',
  orderedList: 'Numbered list',
  checkbox: 'Checkbox',
  quote: 'Quote',
  codeBlock: 'Code block',
  link: 'Insert link',
  wikiLink: 'Wiki link',
  duplicateLine: 'Duplicate line',
  moveLine: 'Move line',
  moveLineUp: 'Move line up',
  moveLineDown: 'Move line down',
  pastePlain: 'Paste without formatting',
  toggleTask: 'Toggle checkbox',
  settings: 'Settings',
  exportNote: 'Export note',
  togglePin: 'Pin/unpin',
  quickNote: 'Quick note',
};

export const share: T['share'] = {
  title: 'Save to PERNOKA',
  newNote: 'New note',
  existing: 'Add to a note',
  folder: 'Folder',
  add: 'Add',
  added: (name) => `Added to “${name}”`,
  open: 'Open',
};
