/**
 * What the shell shows on its routes and in its overlay slots: the screens and dialogs of the app's
 * features, each registered under its slot once it exists. The shell shows its placeholder for a
 * slot that nothing fills.
 */
import type { ComponentType } from 'react';

/** What a host's share target hands over (hosts that offer one; the desktop offers none). */
export type SharePayload = unknown;

export interface ShellScreens {
  onboarding?: ComponentType<{ step: 1 | 2 }>;
  signin?: ComponentType<{ gate?: boolean }>;
  import?: ComponentType;
  settings?: ComponentType<{ section: string }>;
  versions?: ComponentType<{ noteId: string }>;
  help?: ComponentType;
  feedback?: ComponentType<{ entry: string; context?: Record<string, unknown> }>;
  search?: ComponentType;
  /** The list pane on every paned route but the archive and the trash. */
  notesList?: ComponentType<{ embedded: boolean; compactRows: boolean }>;
  archive?: ComponentType;
  trash?: ComponentType;
  /** The note pane, made afresh for each note (see `useEditorKey`). */
  noteEditor?: ComponentType<{ path: string }>;
  /** The library: a pane on the widest layout, a drawer on the others. */
  librarySidebar?: ComponentType;
  /** The feedback offer under the title bar of the paned frames. */
  feedbackPromptBar?: ComponentType;
  /** The notice under the title bar, on every route, while the notes live only in memory. */
  memoryVaultBanner?: ComponentType;
}

/** The overlays, always mounted; each decides itself whether it shows. */
export interface ShellOverlays {
  commandPalette?: ComponentType;
  quickNoteDialog?: ComponentType;
  removeEncryptionDialog?: ComponentType<{ open: boolean; path: string; onClose: () => void }>;
  debugPanel?: ComponentType;
  shareSheet?: ComponentType<{ open: boolean; payload: SharePayload | null; onClose: () => void }>;
}

export type ShellParts = ShellScreens & ShellOverlays;
