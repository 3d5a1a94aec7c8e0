/** A fixture file's text. */
export function readFixture(name: string): string;
/** What xmllint --noout says of the files (names are relative paths); empty when they are well-formed. */
export function xmllintComplaints(files: Record<string, Uint8Array>): string;
/** Every document converted by LibreOffice in one run; a document it refused has no entry. */
export function officePdfs(documents: Record<string, Uint8Array>): Record<string, Uint8Array>;
/** The PDF's text as pdftotext lays it out. */
export function pdfText(pdf: Uint8Array): string;
/** The words of the PDF's first page with the height of their boxes. */
export function pdfWordHeights(pdf: Uint8Array): { word: string; height: number }[];
/** unzip -t of the archive: whether every entry's CRC and size check out, and what it printed. */
export function unzipTest(zip: Uint8Array): { ok: boolean; output: string };
export interface ZipInfoEntry {
  name: string;
  utf8: boolean;
  method: number;
  size: number;
  date: number[];
  /** The entry's data in hexadecimal. */
  data: string;
}
/** The archive as Python's zipfile reads it; `bad` names the first entry whose CRC fails. */
export function zipInfo(zip: Uint8Array): { bad: string | null; entries: ZipInfoEntry[] };
