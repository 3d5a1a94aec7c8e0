/** The controller's import and export of notes. */
import type { NoteTransfer } from '../controller/seams';
import { exportBundle, exportFile, exportPdf } from '../export';

/** The import half: no file is taken as a note, which is how the controller behaves with no transfer at all. */
const noImport: Pick<NoteTransfer, 'isImportableNote' | 'importFiles' | 'applyImport'> = {
  isImportableNote: () => false,
  importFiles: (files) => files,
  applyImport: async () => [],
};

export function createNoteTransfer(): NoteTransfer {
  return {
    ...noImport,
    exportFile: async (note, format) => exportFile(note, format),
    exportPdf: (note, renderer) => exportPdf(note, renderer),
    exportBundle: (store, paths) => exportBundle(store, paths),
  };
}
