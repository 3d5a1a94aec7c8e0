import { describe, expect, it } from 'vitest';
import type { AppController } from '../../src/controller';
import { MemoryVaultStorage } from '../../src/vault';
import { queueFile, settle, vaultsForEachTest } from './fake-app-host';

const vault = vaultsForEachTest();

interface Step {
  title: string;
  /** The automatic renames run once the note is saved (else they run only at the end). */
  renamed: boolean;
  /** Another device's untitled note takes the free name before the first words are saved. */
  takenBySync?: boolean;
}

const notesOf = (storage: MemoryVaultStorage) =>
  Object.fromEntries(Object.entries(storage.snapshot()).filter(([path]) => !path.startsWith('.pernoka/')));

async function writeNewNote(controller: AppController, storage: MemoryVaultStorage, folder: string | undefined, step: Step) {
  const path = (await controller.createNote(folder))!;
  if (step.takenBySync) storage.writeSync(path, new TextEncoder().encode('чужая заметка'));
  // The title first (it rests 500 ms), then the body, as a user types them.
  await controller.save(path, `# ${step.title}\n`);
  await controller.save(path, `# ${step.title}\n\nтекст заметки ${step.title}`);
  await controller.writes.settled();
  if (step.renamed) await controller.flushRenamesNow(true);
}

const A = (renamed: boolean): Step => ({ title: 'A', renamed });
const B = (renamed: boolean): Step => ({ title: 'B', renamed });

describe('new notes in a row', () => {
  it.each<[string, string | undefined, Step[]]>([
    ['two, each renamed to its title before the next', undefined, [A(true), B(true)]],
    ['two, the second made before the first took its title', undefined, [A(false), B(false)]],
    ['four, each renamed before the next', undefined, [A(true), B(true), { title: 'C', renamed: true }, { title: 'D', renamed: true }]],
    ['four, renamed only every other time', undefined, [A(false), B(true), { title: 'C', renamed: false }, { title: 'D', renamed: true }]],
    ['two in a folder', 'Проекты', [A(true), B(true)]],
    ['three, a sync taking the second one\'s free name', undefined, [A(true), { title: 'B', renamed: true, takenBySync: true }, { title: 'C', renamed: true }]],
  ])('%s: every note keeps its text in its own file', async (_case, folder, steps) => {
    const { controller, storage } = await vault(folder ? { [`${folder}/.keep.md`]: '' } : {});
    if (folder) await storage.remove(`${folder}/.keep.md`);
    for (const step of steps) await writeNewNote(controller, storage, folder, step);
    await controller.flushRenamesNow(true);
    await settle(controller);

    const prefix = folder ? `${folder}/` : '';
    const expected: Record<string, string> = {};
    for (const step of steps) expected[`${prefix}${step.title}.md`] = `# ${step.title}\n\nтекст заметки ${step.title}`;
    const synced = steps.some((step) => step.takenBySync) ? { [`${prefix}Без названия.md`]: 'чужая заметка' } : {};
    expect(notesOf(storage)).toEqual({ ...expected, ...synced });
    // No note's file was ever handed to another: the queue moves no note onto another's name.
    const moves = (queueFile(storage)?.changes ?? []) as { path: string; kind: string; to?: string }[];
    for (const change of moves) if (change.to !== undefined) expect(change.to.endsWith('Без названия.md')).toBe(false);
    expect(moves.some((change) => change.kind === 'delete' && steps.some((s) => change.path === `${prefix}${s.title}.md`))).toBe(false);
  });
});
