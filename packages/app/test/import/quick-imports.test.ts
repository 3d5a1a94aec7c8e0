import { afterEach, describe, expect, it } from 'vitest';
import type { AppController } from '../../src/controller';
import { createNoteTransfer } from '../../src/transfer';
import { bootedWithVault, queueFile } from '../controller/fake-app-host';
import { utf8 } from './fixtures';

const running: AppController[] = [];
afterEach(() => {
  for (const controller of running.splice(0)) controller.dispose();
});

async function booted(files: Record<string, string> = {}) {
  const harness = await bootedWithVault(files, { seams: () => ({ transfer: createNoteTransfer() }) });
  running.push(harness.controller);
  return harness;
}

const dropped = (name: string, text: string) => ({ name, arrayBuffer: async () => utf8(text).slice().buffer });

describe('quick imports of note files', () => {
  it('imports dropped notes beside a taken name, the last of two equal names winning, and queues them', async () => {
    const { controller, storage, toasts } = await booted({ 'Папка/Plan.md': '# старый' });
    const paths = await controller.importDroppedNotes(
      [dropped('Plan.md', '# первый'), dropped('Plan.md', '# второй'), dropped('Ref.txt', '[[Plan]]'), dropped('photo.jpg', 'x')],
      'Папка',
    );
    await controller.writes.settled();
    expect(paths).toEqual(['Папка/Plan 2.md', 'Папка/Ref.md']);
    const files = storage.snapshot();
    expect(files['Папка/Plan.md']).toBe('# старый');
    expect(files['Папка/Plan 2.md']).toBe('# второй');
    expect(files['Папка/Ref.md']).toBe('[[Plan 2]]');
    expect(toasts.at(-1)?.message).toBe('2 заметки перенесены');
    expect(queueFile(storage)?.changes.map((change) => change.path)).toEqual(paths);
    expect(controller.getState().notes.map((note) => note.path).sort()).toEqual(['Папка/Plan 2.md', 'Папка/Plan.md', 'Папка/Ref.md']);
  });

  it('opens only note files from the system, keeping a folder in the name as part of the name', async () => {
    const { controller, storage } = await booted();
    expect(await controller.importOpenedFile('report.pdf', utf8('%PDF'), '')).toBeNull();
    expect(await controller.importOpenedFile('notes.TXT', utf8('текст'), '')).toBe('notes.md');
    expect(await controller.importOpenedFile('a/../.pernoka/x.md', utf8('x'), '')).toBeNull();
    expect(Object.keys(storage.snapshot()).filter((path) => !path.startsWith('.pernoka/'))).toEqual(['notes.md']);
  });
});
