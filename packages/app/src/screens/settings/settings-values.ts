/** The settings screen's sections and how its controls turn chosen values into stored ones. */
import { editorFontSizes, type EditorFontSize } from '@pernoka/ui';

/** The sections in navigation order. */
export const settingsSections = ['appearance', 'editor', 'attachments', 'sync', 'security', 'transfer', 'account', 'about'] as const;
export type SettingsSectionId = (typeof settingsSections)[number];

/** The navigation item marked current for a route's section; "storage" shows the sync page with none. */
export function currentNavItem(section: string): SettingsSectionId | null {
  return (settingsSections as readonly string[]).includes(section) ? (section as SettingsSectionId) : null;
}

/** The page a route's section shows: "storage" shows "sync"; an unknown id shows none. */
export function pageOfSection(section: string): SettingsSectionId | null {
  return section === 'storage' ? 'sync' : currentNavItem(section);
}

/** The text size slider's position: the size's index in the list, 0 for a size not in it. */
export function fontSizePosition(size: number): number {
  const index = (editorFontSizes as readonly number[]).indexOf(size);
  return index < 0 ? 0 : index;
}

/** The size at a slider position; null for a position outside the list. */
export function fontSizeAt(position: string | number): EditorFontSize | null {
  const index = Number(position);
  return Number.isInteger(index) && index >= 0 && index < editorFontSizes.length ? editorFontSizes[index] : null;
}

/** The value of a list whose text equals the chosen option's text; null when none does. */
export function valueByText<T extends string | number>(values: readonly T[], text: string): T | null {
  return values.find((value) => String(value) === text) ?? null;
}
