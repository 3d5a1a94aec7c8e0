export { handlePaste, insertPasted, pasteHandling, pastePlain } from './handler';
export { htmlToMarkdown } from './html-to-markdown';
export { isInertLinkTarget } from './inert-links';
