export { createNoteTransfer } from './note-transfer';
