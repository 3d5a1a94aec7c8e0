/**
 * The app's screens and dialogs as the shell mounts them. Each feature adds its one entry here
 * (for example `settings: SettingsScreen`).
 */
import type { ShellParts } from './parts';

export const shellParts: ShellParts = {};
