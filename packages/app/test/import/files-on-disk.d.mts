/** A fixture file's bytes. */
export function fixtureBytes(name: string): Uint8Array;
/** A picked folder: every file below it, keyed by its path starting with the folder's own name. */
export function pickedFolder(name: string): Map<string, Uint8Array>;
