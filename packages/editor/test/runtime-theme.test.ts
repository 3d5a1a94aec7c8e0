import { EditorState } from '@codemirror/state';
import { describe, expect, it } from 'vitest';
import {
  collapsedSections,
  defaultEditorRuntime,
  defaultEditorStrings,
  editorRuntime,
  editorStrings,
  isSectionCollapsed,
  toggleSectionEffect,
  type EditorRuntime,
} from '../src';

describe('runtime and strings facets', () => {
  it('answer the neutral runtime and the Russian texts when nothing is provided', async () => {
    const state = EditorState.create();
    const runtime = state.facet(editorRuntime);
    expect(runtime).toBe(defaultEditorRuntime);
    expect([runtime.wikiExists('Note'), runtime.tags('a'), runtime.notes('a'), runtime.resolveAttachment('a.png'), runtime.attachmentSize('a.png')]).toEqual([
      false, [], [], null, '',
    ]);
    await expect(runtime.pasteImage(new File([], 'a.png'))).resolves.toBeNull();
    expect(state.facet(editorStrings).editor.placeholder).toBe('Просто пишите. Первая строка станет заголовком, #тег — тегом, а сохранится всё само');
  });

  it('keep the first value provided', () => {
    const first: EditorRuntime = { ...defaultEditorRuntime, wikiExists: () => true };
    const second: EditorRuntime = { ...defaultEditorRuntime };
    const state = EditorState.create({ extensions: [editorRuntime.of(first), editorRuntime.of(second)] });
    expect(state.facet(editorRuntime)).toBe(first);
  });

  it('text functions fill in their values', () => {
    const { find, panel } = defaultEditorStrings;
    expect([find.count(2, 7), panel.headingLevel(3), panel.emojiGroup(1), panel.tableMenu.columnNumber(4)]).toEqual([
      '2 из 7', 'Заголовок 3', 'Набор эмодзи 1', 'Столбец 4',
    ]);
  });
});

describe('collapsed sections', () => {
  const doc = 'intro\n<details>\n<summary>More</summary>\nbody\n</details>\n';
  const section = doc.indexOf('<details>');
  const start = () => EditorState.create({ doc, extensions: collapsedSections });

  it('keeps a section collapsed while earlier text is edited', () => {
    let state = start().update({ effects: toggleSectionEffect.of(section) }).state;
    state = state.update({ changes: { from: 0, insert: 'more ' } }).state;
    expect(isSectionCollapsed(state, section + 5)).toBe(true);
    expect(isSectionCollapsed(state, section)).toBe(false);
  });

  it('leaves the stored position before a line break typed at the section start', () => {
    let state = start().update({ effects: toggleSectionEffect.of(section) }).state;
    state = state.update({ changes: { from: section, insert: '\n' } }).state;
    expect(isSectionCollapsed(state, section)).toBe(true);
    expect(isSectionCollapsed(state, section + 1)).toBe(false);
  });

  it('toggling the same position twice in one transaction changes nothing', () => {
    const state = start().update({ effects: [toggleSectionEffect.of(section), toggleSectionEffect.of(section)] }).state;
    expect(isSectionCollapsed(state, section)).toBe(false);
    const collapsed = state.update({ effects: toggleSectionEffect.of(section) }).state;
    expect(isSectionCollapsed(collapsed.update({ effects: [toggleSectionEffect.of(section), toggleSectionEffect.of(section)] }).state, section)).toBe(true);
  });

  it('answers false for an editor without the field', () => {
    expect(isSectionCollapsed(EditorState.create({ doc }), section)).toBe(false);
  });
});
