/** Export in the real app's page: a note printed to PDF by the host, then offered to its save dialog. */
import { exportPdf } from '../../src/export';
import { saveFile } from '../../src/host/commands';
import { PdfRenderer } from '../../src/host/pdf';

interface PrintedNote {
  title: string;
  body: string;
  updatedAt: number;
}

/** Prints the note and offers the PDF to the save dialog: its size, and whether it was written. */
async function printAndSave(note: PrintedNote, name: string): Promise<{ size: number; saved: boolean }> {
  const pdf = await exportPdf({ ...note, path: `${note.title}.md`, encrypted: false }, new PdfRenderer());
  return { size: pdf.length, saved: await saveFile(name, pdf) };
}

(globalThis as unknown as { __pernokaExport: unknown }).__pernokaExport = { printAndSave };
