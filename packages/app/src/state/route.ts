/** The current screen as a record, and the back stack's limit. */

/** Section ids of the settings screen; "appearance" when none is given. */
export type SettingsSection = string;

export type Route =
  | { name: 'list'; folder?: string; tag?: string }
  | { name: 'note'; id: string }
  | { name: 'settings'; section: SettingsSection }
  | { name: 'onboarding'; step: 1 | 2 }
  | { name: 'versions'; noteId: string }
  | { name: 'feedback'; entry: string; context?: Record<string, unknown> }
  | { name: 'archive' | 'trash' | 'search' | 'signin' | 'import' | 'help' };

export type RouteName = Route['name'];

/** The twelve screens, in the order of the route table. */
export const ROUTE_NAMES: readonly RouteName[] = Object.freeze([
  'list',
  'note',
  'settings',
  'onboarding',
  'versions',
  'feedback',
  'archive',
  'trash',
  'search',
  'signin',
  'import',
  'help',
]);

/** Screens that a later `back` never returns to: leaving them pushes nothing onto the stack. */
export const ONE_WAY: readonly RouteName[] = Object.freeze(['onboarding']);

/** The back stack keeps at most this many routes; the oldest goes first. */
export const BACK_STACK_LIMIT = 20;

export const LIST_ROUTE: Route = Object.freeze({ name: 'list' });

/** The route's `id` when it is a note, else null. */
export function noteIdOf(route: Route): string | null {
  return route.name === 'note' ? route.id : null;
}
