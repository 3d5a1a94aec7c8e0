import { afterEach, describe, expect, it, vi } from 'vitest';
import { mapWriteError, quickNoteTitle, type NoteTransfer } from '../../src/controller';
import type { AppController } from '../../src/controller';
import { PdfRenderer } from '../../src/host/pdf';
import { errorTextsFor } from '../../src/i18n';
import { createNoteTransfer } from '../../src/transfer';
import { bootedWithVault, queueFile } from './fake-app-host';

const ru = errorTextsFor('ru');
const running: AppController[] = [];
afterEach(() => {
  for (const controller of running.splice(0)) controller.dispose();
});

/** The real import half beside export stand-ins that name what they got. */
function fakeTransfer(calls: string[]): NoteTransfer {
  const { isImportableNote, importFiles, applyImport } = createNoteTransfer();
  return {
    isImportableNote,
    importFiles,
    applyImport,
    async exportFile(note, format) {
      calls.push(`file ${note.path} ${format}`);
      return { name: `${note.title}.${format}`, data: new TextEncoder().encode(note.body) };
    },
    async exportPdf(note) {
      calls.push(`pdf ${note.path}`);
      return new Uint8Array([37, 80, 68, 70]);
    },
    async exportBundle(_store, paths) {
      calls.push(`bundle ${paths.join(',')}`);
      return new Uint8Array([80, 75]);
    },
  };
}

async function withTransfer(files: Record<string, string> = {}) {
  const calls: string[] = [];
  const harness = await bootedWithVault(files, { seams: () => ({ transfer: fakeTransfer(calls) }) });
  running.push(harness.controller);
  return { ...harness, calls };
}

describe('quick notes', () => {
  const line80 = (blankAt: number) => Array.from({ length: 80 }, (_, i) => (i === blankAt ? ' ' : 'ж')).join('');

  it.each([
    ['a short line is kept whole', '  Купить   хлеб  ', 'Купить хлеб'],
    ['80 characters, last blank at 40: the first 40', line80(40), 'ж'.repeat(40)],
    ['80 characters, only blank at 20: the first 60', line80(20), `${'ж'.repeat(20)} ${'ж'.repeat(39)}`],
    ['exactly 60 characters stay whole', 'я'.repeat(60), 'я'.repeat(60)],
    ['70 letters without blanks: the first 60', 'ю'.repeat(70), 'ю'.repeat(60)],
    ['80 characters, last blank at 30 (not past 30): the first 60', line80(30), `${'ж'.repeat(30)} ${'ж'.repeat(29)}`],
    ['80 characters, last blank at 31: the first 31', line80(31), 'ж'.repeat(31)],
    ['tabs and runs of blanks are one blank before counting', `${'ж'.repeat(35)}\t\t  ${'ж'.repeat(40)}`, 'ж'.repeat(35)],
    ['a blank line is an empty title', '   ', ''],
  ])('titles: %s', (_case, line, title) => {
    expect(quickNoteTitle(line)).toBe(title);
  });

  it('creates the note with its title and whole text, queues it and closes the dialog', async () => {
    const { controller, storage } = await withTransfer();
    controller.openQuickNote();
    expect(await controller.saveQuickNote('   ')).toBeNull();
    const path = await controller.saveQuickNote('  Позвонить маме\nв субботу  ', 'Входящие');
    await controller.writes.settled();
    expect(path).toBe('Входящие/Позвонить маме.md');
    expect(storage.snapshot()[path!]).toContain('Позвонить маме\nв субботу');
    expect(controller.getState().quickNoteOpen).toBe(false);
    expect(controller.getState().notes.map((note) => note.path)).toEqual([path]);
    expect(queueFile(storage)?.changes.map((change) => change.path)).toEqual([path]);
  });
});

describe('imports and exports', () => {
  it('imports only the Markdown of dropped files, queues it and counts it', async () => {
    const { controller, storage, toasts } = await withTransfer();
    const file = (name: string, text: string) => ({ name, arrayBuffer: async () => new TextEncoder().encode(text).buffer });
    const paths = await controller.importDroppedNotes([file('отчёт.pdf', '%PDF'), file('Идея.md', '# Идея')], '');
    await controller.writes.settled();
    expect(paths).toEqual(['Идея.md']);
    expect(toasts.at(-1)?.message).toBe('1 заметка перенесена');
    expect(queueFile(storage)?.changes.map((change) => change.path)).toEqual(['Идея.md']);
    expect(await controller.importOpenedFile('фото.png', new Uint8Array([1]), '')).toBeNull();
    expect(await controller.importOpenedFile('Входящее.txt', new TextEncoder().encode('текст'), 'Папка')).toBe('Папка/Входящее.md');
  });

  it('exports a note through the save dialog, and skips encrypted notes that are locked', async () => {
    const { controller, host, calls } = await withTransfer({ 'a.md': '# Альфа', 'b.md.enc': 'PRNK' });
    await controller.exportNoteAs('a.md', 'docx');
    await controller.exportNoteAs('b.md.enc', 'md');
    await controller.exportNoteAs('a.md', 'pdf');
    host.pdf = new PdfRenderer();
    await controller.exportNoteAs('a.md', 'pdf');
    await controller.exportAll();
    expect(calls).toEqual(['file a.md docx', 'pdf a.md', 'bundle a.md']);
    expect(host.saved.map(({ name, type }) => [name, type])).toEqual([
      ['Альфа.docx', 'application/vnd.openxmlformats-officedocument.wordprocessingml.document'],
      ['Альфа.pdf', 'application/pdf'],
      ['pernoka.zip', 'application/zip'],
    ]);
  });

  it('confirms each written export with a toast naming the file, and stays quiet when the dialog was cancelled', async () => {
    const { controller, host, toasts } = await withTransfer({ 'a.md': '# Альфа' });
    await controller.exportNoteAs('a.md', 'md');
    await controller.exportAll();
    const written = toasts.map((toast) => toast.message);
    expect(written).toEqual(['Сохранено: Альфа.md', 'Сохранено: pernoka.zip']);
    host.saveFile = async () => false;
    await controller.exportNoteAs('a.md', 'html');
    await controller.exportAll();
    expect(toasts.map((toast) => toast.message)).toEqual(written);
  });

  it('counts an export only when the file was written, not before the dialog or when it was cancelled', async () => {
    const { controller, host } = await withTransfer({ 'a.md': '# Альфа' });
    host.pdf = new PdfRenderer();
    const counted = vi.spyOn(controller, 'track');
    const save = host.saveFile.bind(host);
    host.saveFile = async () => false;
    for (const format of ['md', 'html', 'docx', 'pdf'] as const) await controller.exportNoteAs('a.md', format);
    await controller.exportAll();
    expect(counted).not.toHaveBeenCalled();
    host.saveFile = save;
    await controller.exportNoteAs('a.md', 'md');
    await controller.exportAll();
    expect(counted.mock.calls).toEqual([
      ['export_requested', { format: 'md', notes_count: 1 }],
      ['export_requested', { format: 'zip', notes_count: 1 }],
    ]);
  });

  it('imports nothing without a vault and says why', async () => {
    const { controller, toasts } = await withTransfer();
    controller.vault = null;
    expect(await controller.importNoteBytes(new Map([['a.md', new Uint8Array()]]), '')).toEqual([]);
    expect(toasts.at(-1)?.message).toBe(ru.errors.folderUnavailable);
  });
});

describe('write failures in the sync indicator', () => {
  const named = (name: string, message = 'x') => Object.assign(new Error(message), { name });

  it.each([
    ['no space on the host', new Error('/v/a.md: No space left on device (os error 28)'), ru.errors.noSpace],
    ['a quota error by name', named('QuotaExceededError'), ru.errors.noSpace],
    ['a refused folder', new Error('/v/a.md: Permission denied (os error 13)'), ru.errors.folderUnavailable],
    ['a missing handle by name', named('NotFoundError'), ru.errors.folderUnavailable],
    ['anything else', new Error('/v/a.md: Input/output error (os error 5)'), ru.storage.writeFailed],
    ['a text thrown', 'сбой', ru.storage.writeFailed],
  ])('%s', (_case, error, expected) => {
    expect(mapWriteError(error, ru)).toBe(expected);
  });
});
