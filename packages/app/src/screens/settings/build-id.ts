/** The build identifier the about page shows. */

/** Set by the build (`define`) from PERNOKA_BUILD_ID; undefined where the page is not built by Vite. */
declare const __PERNOKA_BUILD_ID__: string | undefined;

/** The given identifier with blanks trimmed; "dev" when it is empty or not a text. */
export function buildIdOf(raw: unknown): string {
  const trimmed = typeof raw === 'string' ? raw.trim() : '';
  return trimmed === '' ? 'dev' : trimmed;
}

export const BUILD_ID: string = buildIdOf(typeof __PERNOKA_BUILD_ID__ === 'undefined' ? undefined : __PERNOKA_BUILD_ID__);
