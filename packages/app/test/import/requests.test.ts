import { afterEach, describe, expect, it } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { DesktopVaultStorage } from '../../src/host/vault-storage';
import { applyImport, emptyImportBundle, importStep, type ImportBundle } from '../../src/import';
import { NoteStore } from '../../src/notes';
import { startFakeHostWithVault } from '../fake-host/use-fake-host';

const ROOT = '/home/user/Заметки';
const bytes = (text: string) => new TextEncoder().encode(text);

afterEach(() => {
  setBridgeTransport(null);
});

/** `notes` notes in ten folders, each carrying two images of its own. */
function bundleOf(notes: number): ImportBundle {
  const bundle = emptyImportBundle();
  for (let i = 0; i < notes; i++) {
    bundle.notes.push({ relativePath: `Папка ${i % 10}/Заметка ${i}.md`, body: `# Заметка ${i}\n\n![](Images/p${i}-0.png) ![](Images/p${i}-1.png)\n` });
    for (const k of [0, 1]) bundle.assets.push({ relativePath: `Images/p${i}-${k}.png`, data: bytes(`картинка ${i} ${k}`) });
  }
  return bundle;
}

describe('host requests of an import', () => {
  it('costs a request per batch of files, not per file: names come from one listing of the vault', async () => {
    const host = startFakeHostWithVault(ROOT);
    host.fs.addFile(`${ROOT}/Папка 3/Заметка 3.md`, bytes('# своя'));
    host.fs.addFile(`${ROOT}/Images/p5-1.png`, bytes('картинка 5 1'));
    const store = await NoteStore.open(new DesktopVaultStorage(ROOT), { persistDelayMs: 1_000_000 });
    const mark = host.calls.length;
    const result = await applyImport(store, bundleOf(300));
    const counts: Record<string, number> = {};
    for (const call of host.calls.slice(mark)) counts[call.command] = (counts[call.command] ?? 0) + 1;

    expect(result).toMatchObject({ imported: 300, attachments: 599, skipped: 0, suffixed: 1 });
    expect(result.paths).toContain('Папка 3/Заметка 3 2.md');
    const step = importStep(900);
    // The notes and the attachments in their steps, each step one batch.
    expect(counts.vault_write_batch).toBe(Math.ceil(300 / step) + Math.ceil(600 / step));
    // One listing for the names, one read of the attachment that was there (the same bytes: kept),
    // and the index snapshot at the end; never a question per file.
    expect(counts['plugin:fs|read_tree']).toBe(1);
    expect(counts['plugin:fs|read_file'] ?? 0).toBeLessThanOrEqual(1);
    expect(counts['plugin:fs|stat'] ?? 0).toBe(0);
    expect(counts['plugin:fs|exists'] ?? 0).toBe(0);
    expect(counts.vault_write_atomic ?? 0).toBeLessThanOrEqual(2);
    const total = Object.values(counts).reduce((sum, n) => sum + n, 0);
    expect(total / 900).toBeLessThan(0.05);
    expect(store.notes()).toHaveLength(301);
  });
});
