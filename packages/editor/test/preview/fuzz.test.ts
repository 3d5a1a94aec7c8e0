// The preview over random Markdown and random selections: no replacement spans a line break (the view
// would throw), the atomic ranges are sorted and never overlap, and the arrow keys walk the whole text
// without getting stuck, skipping only what is hidden.
import { cursorCharLeft, cursorCharRight } from '@codemirror/commands';
import { EditorSelection, EditorState, type RangeSet } from '@codemirror/state';
import { EditorView, type Decoration } from '@codemirror/view';
import { describe, expect, it } from 'vitest';
import { seededRandom } from '../../../../tests/lib/seeded-random.mjs';
import '../jsdom-layout';
import { noteEditorExtensions } from '../../src/extensions';
import { buildPreview, livePreviewPlugin, setEditorMode, type EditorMode } from '../../src/preview';
import { defaultEditorRuntime } from '../../src/runtime';

const PIECES = [
  '**жирный**', '*курсив*', '***оба***', '~~зачёркнуто~~', '==подсветка==', '`код`', '[ссылка](https://x.ru)',
  '[ссылка](a.md "заголовок\nна двух строках")', '[ссылка](\nb)', '[[Заметка]]', '[[Заметка#Раздел|псевдоним]]',
  '[[на\nдвух|строках]]', '**через\nстроку**', '#тег', 'H~2~O', 'x^2^', '<sup>2</sup>', '<u>под</u>', 'сноска[^1]',
  '$x^2$', '![картинка](p.png)', '<https://x.ru>', 'слово', ' ', ' ', 'текст', '\n', '\n', '\n\n',
];
const BLOCKS = [
  '# Заголовок', '## Второй', 'Заголовок\n===', 'Подзаголовок\n---', '> цитата\n> дальше', '> [!note] Выноска\n> текст',
  '> — Автор', '- пункт\n- второй\n  - вложенный', '1. один\n2. два', '- [ ] задача\n- [x] готово', '---',
  '| a | b |\n|---|---|\n| 1 | 2 |', '```js\nconst x = 1;\n```', '    отступ кода', '[^1]: сноска', '<details>\n<summary>Итог</summary>\n\nтекст\n</details>',
];

function randomNote(random: () => number): string {
  const pick = <T>(list: readonly T[]) => list[Math.floor(random() * list.length)]!;
  const parts: string[] = [];
  const blocks = 1 + Math.floor(random() * 4);
  for (let b = 0; b < blocks; b++) {
    if (random() < 0.4) parts.push(pick(BLOCKS));
    else {
      let line = '';
      const n = 1 + Math.floor(random() * 6);
      for (let i = 0; i < n; i++) line += pick(PIECES);
      parts.push(line);
    }
  }
  return parts.join(random() < 0.5 ? '\n\n' : '\n');
}

function randomSelection(random: () => number, length: number): EditorSelection {
  const a = Math.floor(random() * (length + 1));
  const b = random() < 0.5 ? a : Math.floor(random() * (length + 1));
  return EditorSelection.single(a, b);
}

function spans(set: RangeSet<Decoration>): [number, number][] {
  const out: [number, number][] = [];
  set.between(0, Number.MAX_SAFE_INTEGER, (from, to) => void out.push([from, to]));
  return out;
}

const extensions = noteEditorExtensions({ runtime: { ...defaultEditorRuntime, wikiExists: (title) => title === 'Заметка' } });
const MODES: EditorMode[] = ['simple', 'pro'];

describe('live preview over random notes', () => {
  it('never replaces a line break, keeps the atomic ranges sorted and apart', () => {
    const random = seededRandom(35);
    for (let round = 0; round < 400; round++) {
      const doc = randomNote(random);
      const mode = MODES[round % 2]!;
      const state = EditorState.create({ doc, selection: randomSelection(random, doc.length), extensions }).update({
        effects: setEditorMode.of(mode),
      }).state;
      const { decorations, atomic } = buildPreview(state, [{ from: 0, to: doc.length }]);
      const context = `${mode} ${JSON.stringify(doc)} at ${JSON.stringify(state.selection.main.toJSON())}`;
      decorations.between(0, doc.length, (from, to, deco) => {
        if (deco.spec.class === undefined && from < to) expect(doc.slice(from, to), context).not.toContain('\n');
      });
      let end = -1;
      for (const [from, to] of spans(atomic)) {
        expect(from, context).toBeGreaterThanOrEqual(end);
        expect(doc.slice(from, to), context).not.toContain('\n');
        end = to;
      }
    }
  });

  it('the arrow keys walk the whole text both ways, skipping only hidden text', () => {
    const random = seededRandom(3500);
    for (let round = 0; round < 24; round++) {
      const doc = randomNote(random);
      const mode = MODES[round % 2]!;
      const view = new EditorView({ state: EditorState.create({ doc, extensions }), parent: document.body });
      view.dispatch({ effects: setEditorMode.of(mode) });
      for (const [move, start, target] of [
        [cursorCharRight, 0, doc.length],
        [cursorCharLeft, doc.length, 0],
      ] as const) {
        view.dispatch({ selection: EditorSelection.cursor(start) });
        for (let steps = 0; view.state.selection.main.head !== target; steps++) {
          const from = view.state.selection.main.head;
          const hidden = spans(view.plugin(livePreviewPlugin)!.atomic);
          move(view);
          const to = view.state.selection.main.head;
          const context = `${mode} ${JSON.stringify(doc)} from ${from}`;
          expect(to, `stuck: ${context}`).not.toBe(from);
          expect(steps, context).toBeLessThan(doc.length + 1);
          // Every position passed over lies inside a hidden range.
          for (let p = Math.min(from, to) + 1; p < Math.max(from, to); p++) {
            expect(hidden.some(([a, b]) => a < p && p < b) || doc[p - 1] === '\n' || doc[p] === '\n', `${context} skipped ${p}`).toBe(true);
          }
        }
      }
      view.destroy();
    }
  }, 60_000);
});
