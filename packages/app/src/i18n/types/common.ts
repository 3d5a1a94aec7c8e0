/**
 * Shapes shared by both text tables. Notation: a text is a `string`; a text that shows values is a function
 * of those values returning a string; a list is a readonly array (a tuple where the texts have a fixed number of items).
 */

/** The interface locales. Russian is the default. */
export type Locale = 'ru' | 'en';

/** A text that shows one count or number. */
export type CountText = (n: number) => string;

/** A title over a text (onboarding bullets and options). */
export interface TitledText {
  readonly title: string;
  readonly text: string;
}

/** A pair of the help screen: [label, keys] in a shortcut group, [syntax, meaning] in the Markdown list. */
export type HelpPair = readonly [string, string];

export interface HelpHotkeyGroup {
  readonly title: string;
  readonly items: readonly HelpPair[];
}

export type Tuple3<T> = readonly [T, T, T];
export type Tuple4<T> = readonly [T, T, T, T];
export type Tuple12<T> = readonly [T, T, T, T, T, T, T, T, T, T, T, T];
export type Tuple17<T> = readonly [T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T];
