/**
 * Shapes of the two text tables: the interface table and the error and status table.
 *
 * Both locales are typed against these interfaces, so the compiler already refuses a key that one locale
 * lacks or has extra; the tests walk the two trees once more at run time (kinds, list lengths, counts).
 */
export type * from './common';
export type * from './errors';
export type * from './settings';
export type * from './ui';
