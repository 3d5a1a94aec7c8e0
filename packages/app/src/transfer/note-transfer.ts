/** The controller's import and export of notes. */
import type { NoteTransfer } from '../controller/seams';
import { exportBundle, exportFile, exportPdf } from '../export';
import { applyImport, importFiles, isImportableNote } from '../import';

export function createNoteTransfer(): NoteTransfer {
  return {
    isImportableNote: (name) => isImportableNote(name),
    // Quick imports name their files themselves: no folder is taken for a common root.
    importFiles: (files) => importFiles(files, { stripRoot: false }),
    applyImport: (store, bundle, options) => applyImport(store, bundle, options),
    exportFile: async (note, format) => exportFile(note, format),
    exportPdf: (note, renderer) => exportPdf(note, renderer),
    exportBundle: (store, paths) => exportBundle(store, paths),
  };
}
