/**
 * The app's screens and dialogs as the shell mounts them. Each feature adds its one entry here
 * (for example `settings: SettingsScreen`).
 */
import { ArchiveScreen } from '../screens/archive/ArchiveScreen';
import { DebugPanel } from '../screens/debug/DebugPanel';
import { FeedbackPromptBar, FeedbackScreen } from '../screens/feedback';
import { HelpScreen } from '../screens/help';
import { ImportScreen } from '../screens/import';
import { NoteEditorScreen, noteEditorSlots } from '../screens/editor';
import { AutoLockChip, LockedNoteView, NoteSheet, RemoveEncryptionDialog } from '../screens/encryption';
import { NoteInfoPanel } from '../screens/info/NoteInfoPanel';
import { LibrarySidebar } from '../screens/library/LibrarySidebar';
import { NotesListScreen } from '../screens/list/NotesListScreen';
import { MemoryVaultBanner, OnboardingScreen } from '../screens/onboarding';
import { CommandPalette } from '../screens/palette';
import { QuickNoteDialog } from '../screens/quick-note';
import { SearchScreen } from '../screens/search/SearchScreen';
import { SettingsScreen } from '../screens/settings';
import { SignInScreen } from '../screens/signin';
import { TrashScreen } from '../screens/trash/TrashScreen';
import { VersionsScreen } from '../screens/versions/VersionsScreen';
import type { ShellParts } from './parts';

export const shellParts: ShellParts = {
  notesList: NotesListScreen,
  librarySidebar: LibrarySidebar,
  search: SearchScreen,
  archive: ArchiveScreen,
  trash: TrashScreen,
  versions: VersionsScreen,
  debugPanel: DebugPanel,
  onboarding: OnboardingScreen,
  settings: SettingsScreen,
  import: ImportScreen,
  signin: SignInScreen,
  feedback: FeedbackScreen,
  help: HelpScreen,
  feedbackPromptBar: FeedbackPromptBar,
  memoryVaultBanner: MemoryVaultBanner,
  noteEditor: NoteEditorScreen,
  removeEncryptionDialog: RemoveEncryptionDialog,
  quickNoteDialog: QuickNoteDialog,
  commandPalette: CommandPalette,
};

Object.assign(noteEditorSlots, { lockedNoteView: LockedNoteView, autoLockChip: AutoLockChip, noteSheet: NoteSheet, noteInfoPanel: NoteInfoPanel });
