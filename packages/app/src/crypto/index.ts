export * from './container';
export * from './note-crypto';
export * from './files';
export * from './guard';
export * from './vault-check';
export * from './rekey';
export * from './results';
export { encryptionOffer } from './offer';
export { tryLaterText } from './try-later';
