import { describe, expect, it } from 'vitest';
import { errorTextsFor } from '../../src/i18n';
import type { AppController } from '../../src/controller';
import { checkOpenNote, noteLoaded, openNoteIn, openNoteMoved, type OpenNote } from '../../src/controller/open-note';
import { settle, vaultsForEachTest } from './fake-app-host';

const ru = errorTextsFor('ru');
const vault = vaultsForEachTest();

/** An editor showing one note: its text, what it was handed from elsewhere, and typing into it. */
class FakeEditor {
  taken: string[] = [];
  constructor(public current: string) {}
  text = () => this.current;
  take = (text: string) => {
    this.taken.push(text);
    this.current = text;
  };
  /** Types and hands the text to the controller, as the autosave does. */
  async type(controller: AppController, open: OpenNote, change: (text: string) => string) {
    this.current = change(this.current);
    await controller.save(open.path, this.current);
    await settle(controller);
  }
}

async function opened(files: Record<string, string>, path: string) {
  const harness = await vault(files);
  const { controller } = harness;
  const note = await controller.readNote(path);
  const editor = new FakeEditor(note!.body);
  const open = openNoteIn(controller, path, editor);
  noteLoaded(open, note!.body);
  return { ...harness, editor, open };
}

const ALPHA = '# Alpha\n\nСм. [[Журнал/Заметка о погоде]] и #черновик\n\nВторой абзац.\n';
const files = { 'Alpha.md': ALPHA, 'Журнал/Заметка о погоде.md': '# Заметка о погоде\n\nДождь.\n' };

describe('the open note takes in what the application writes to its file', () => {
  it.each<[string, (c: AppController) => Promise<unknown>]>([
    ['a folder rename that rewrites its link', (c) => c.renameFolder('Журнал', 'Дневник')],
    ['a tag rename', (c) => c.renameTag('черновик', 'набросок')],
    ['a sync pull of the file', async (c) => {
      await c.vault!.storage.write('Alpha.md', new TextEncoder().encode(ALPHA.replace('Второй абзац.', 'Второй абзац, с другого устройства.')));
      await c.vault!.refresh('Alpha.md');
    }],
  ])('%s: the editor shows it, and the next typed word keeps it', async (_case, change) => {
    const { controller, storage, editor, open } = await opened(files, 'Alpha.md');
    await change(controller);
    await settle(controller);
    const disk = storage.snapshot()['Alpha.md'];
    expect(disk).not.toBe(ALPHA);
    expect(editor.taken).toEqual([disk]);
    expect(editor.current).toBe(disk);
    await editor.type(controller, open, (text) => `${text}Слово.\n`);
    expect(storage.snapshot()['Alpha.md']).toBe(`${disk}Слово.\n`);
  });
});

describe('a save held against changes other programs made to the file', () => {
  it('takes the file as it is when the editor has no edits of its own (a look on focus)', async () => {
    const { controller, storage, editor, open } = await opened(files, 'Alpha.md');
    storage.writeSync('Alpha.md', new TextEncoder().encode(`${ALPHA}Строка извне.\n`));
    checkOpenNote(controller, open);
    await settle(controller);
    expect(editor.current).toBe(`${ALPHA}Строка извне.\n`);
  });

  it('merges a line appended outside with a word typed in another paragraph, and saves both', async () => {
    const { controller, storage, editor, open } = await opened(files, 'Alpha.md');
    storage.writeSync('Alpha.md', new TextEncoder().encode(`${ALPHA}Строка извне.\n`));
    await editor.type(controller, open, (text) => text.replace('См.', 'Смотри'));
    const merged = `${ALPHA.replace('См.', 'Смотри')}Строка извне.\n`;
    expect(storage.snapshot()['Alpha.md']).toBe(merged);
    expect(editor.current).toBe(merged);
  });

  it('keeps the editor\'s text where both changed one line, with the file\'s text in the note\'s history', async () => {
    const { controller, storage, editor, open, toasts } = await opened(files, 'Alpha.md');
    const outside = ALPHA.replace('Второй абзац.', 'Второй абзац, по-другому.');
    storage.writeSync('Alpha.md', new TextEncoder().encode(outside));
    await editor.type(controller, open, (text) => text.replace('Второй абзац.', 'Второй абзац, мой.'));
    expect(storage.snapshot()['Alpha.md']).toBe(ALPHA.replace('Второй абзац.', 'Второй абзац, мой.'));
    const id = controller.vault!.metaOf('Alpha.md')!.id;
    expect((await controller.versionsFor(id)).map((version) => [version.body, version.source])).toEqual([[outside, 'remote']]);
    expect(toasts.map((toast) => toast.message)).toContain(ru.errors.conflictMerged);
    // The next word lands without another merge.
    await editor.type(controller, open, (text) => `${text}Ещё.\n`);
    expect(storage.snapshot()['Alpha.md']).toBe(`${ALPHA.replace('Второй абзац.', 'Второй абзац, мой.')}Ещё.\n`);
    expect(await controller.versionsFor(id)).toHaveLength(1);
  });

  it('never takes an encrypted container into the editor of a note encrypted while open', async () => {
    const { controller, storage, editor, open } = await opened(files, 'Alpha.md');
    openNoteMoved(controller, 'Alpha.md', 'Alpha.md.enc');
    storage.writeSync('Alpha.md.enc', new TextEncoder().encode('{"v":1,"ct":"…"}'));
    await controller.vault!.refresh('Alpha.md.enc');
    checkOpenNote(controller, open);
    await settle(controller);
    expect(editor.taken).toEqual([]);
  });

  it('writes nothing for a save of text the file holds already', async () => {
    const { controller, storage, editor, open } = await opened(files, 'Alpha.md');
    const before = storage.snapshot()['Alpha.md'];
    let writes = 0;
    const write = storage.write.bind(storage);
    storage.write = async (path, data) => {
      if (path === 'Alpha.md' || path.startsWith('.pernoka/tmp/')) writes++;
      return write(path, data);
    };
    await controller.save(open.path, editor.current);
    await settle(controller);
    expect(writes).toBe(0);
    expect(storage.snapshot()['Alpha.md']).toBe(before);
  });
});
