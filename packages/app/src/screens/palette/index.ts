export { CommandPalette } from './CommandPalette';
export {
  appHotkeys,
  commandHotkey,
  commandList,
  editorCommandLabel,
  hotkeyLabel,
  togglePinOfRoute,
  type PaletteActions,
  type PaletteItem,
} from './app-commands';
export { PALETTE_LIMIT, PALETTE_SECTIONS, RECENT_LIMIT, RecentCommands, paletteResults, recentCommands, runPaletteItem } from './results';
