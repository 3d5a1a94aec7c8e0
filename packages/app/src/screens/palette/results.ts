/**
 * What the palette shows for a query: tags after "#", top-level folders after "/", settings sections
 * after ">", the recent and listed commands for an empty query, and otherwise the commands and notes
 * ranked by match. Also the page's memory of recently run commands.
 */
import { rankMatches } from '@pernoka/editor';
import type { UiStrings } from '../../i18n';
import type { AppState } from '../../state';
import type { PaletteActions, PaletteItem } from './app-commands';

/** At most this many results come from each source. */
export const PALETTE_LIMIT = 8;

/** At most this many recently run commands are remembered. */
export const RECENT_LIMIT = 3;

/** The settings sections the palette finds, in its order. */
export const PALETTE_SECTIONS = ['appearance', 'editor', 'sync', 'security', 'transfer', 'storage', 'account'] as const;

/** The ids of the commands run last, most recent first; kept for the life of the page only. */
export class RecentCommands {
  private ids: string[] = [];

  list(): readonly string[] {
    return this.ids;
  }

  remember(id: string): void {
    this.ids = [id, ...this.ids.filter((known) => known !== id)].slice(0, RECENT_LIMIT);
  }
}

/** The page's one list of recent commands. */
export const recentCommands = new RecentCommands();

export type ResultSources = Pick<AppState, 'notes' | 'folders' | 'tags'>;

/** The results for the query `q`, in the order shown. */
export function paletteResults(
  q: string,
  commands: readonly PaletteItem[],
  sources: ResultSources,
  recent: readonly string[],
  strings: UiStrings,
  actions: Pick<PaletteActions, 'openTag' | 'openFolder' | 'openSettings' | 'openNote'>,
): PaletteItem[] {
  const groups = strings.palette.groups;
  if (q.startsWith('#')) {
    const rest = q.slice(1);
    return sources.tags
      .filter(({ tag }) => tag.includes(rest))
      .slice(0, PALETTE_LIMIT)
      .map(({ tag }) => ({ id: `tag:${tag}`, group: groups.tags, label: `#${tag}`, run: () => actions.openTag(tag) }));
  }
  if (q.startsWith('/')) {
    const rest = q.slice(1);
    return sources.folders
      .filter(({ path }) => path.includes(rest))
      .slice(0, PALETTE_LIMIT)
      .map(({ path }) => ({ id: `folder:${path}`, group: groups.folders, label: path, run: () => actions.openFolder(path) }));
  }
  if (q.startsWith('>')) {
    const rest = q.slice(1).toLowerCase();
    const titles = strings.settings.sections;
    return PALETTE_SECTIONS.filter((id) => titles[id].toLowerCase().includes(rest))
      .slice(0, PALETTE_LIMIT)
      .map((id) => ({ id: `settings:${id}`, group: groups.settings, label: titles[id], run: () => actions.openSettings(id) }));
  }
  if (q.trim() === '') {
    const first = recent.map((id) => commands.find((item) => item.id === id)).filter((item) => item !== undefined);
    return [...first, ...commands.filter((item) => !first.includes(item))].slice(0, PALETTE_LIMIT);
  }
  const untitled = strings.app.untitled;
  const titleOf = (title: string) => (title === '' ? untitled : title);
  const notes = rankMatches(
    sources.notes.filter((note) => !note.archived),
    q,
    (note) => titleOf(note.title),
    PALETTE_LIMIT,
  ).map((note) => ({ id: `note:${note.path}`, group: groups.notes, label: titleOf(note.title), run: () => actions.openNote(note.path) }));
  return [...rankMatches(commands, q, (item) => item.label, PALETTE_LIMIT), ...notes];
}

/**
 * Runs a chosen result: a command of the list becomes the most recent one, the palette closes, and
 * the result's action runs.
 */
export function runPaletteItem(
  item: PaletteItem,
  commands: readonly PaletteItem[],
  recent: RecentCommands,
  actions: Pick<PaletteActions, 'togglePalette'>,
): void {
  if (commands.some((command) => command.id === item.id)) recent.remember(item.id);
  actions.togglePalette(false);
  item.run();
}
