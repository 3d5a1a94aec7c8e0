/** Printing an HTML document to PDF in the host. */
import { invokeBytes } from './bridge';

/** How an exporter would like the page laid out; the desktop host lays it out from the document alone. */
export interface PdfOptions {
  columnWidth?: number;
  marginMm?: number;
  theme?: string;
}

export class PdfRenderer {
  /** The PDF's bytes. Only the HTML is sent: the host's printer takes its layout from the document. */
  render(html: string, _options?: PdfOptions): Promise<Uint8Array> {
    return invokeBytes('pdf_render', { html });
  }
}
