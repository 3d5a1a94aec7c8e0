/** The controller's import and export of notes. */
import type { NoteTransfer } from '../controller/seams';
import { exportBundle, exportNoteFile, exportPdf } from '../export';
import { applyImport, importFiles, isImportableNote } from '../import';

export function createNoteTransfer(): NoteTransfer {
  return {
    isImportableNote: (name) => isImportableNote(name),
    // Quick imports name their files themselves: no folder is taken for a common root.
    importFiles: (files) => importFiles(files, { stripRoot: false }),
    applyImport: (store, bundle, options) => applyImport(store, bundle, options),
    exportFile: (note, format, context) => exportNoteFile(note, format, context),
    exportPdf: (note, renderer, context) => exportPdf(note, renderer, context),
    exportBundle: (store, paths, options) => exportBundle(store, paths, options),
  };
}
