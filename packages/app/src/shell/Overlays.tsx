/**
 * The overlays, mounted after the frame in a fixed order and kept across every change of route and
 * layout, so an open dialog survives a resize; each decides itself whether it shows.
 */
import { Drawer } from '@pernoka/ui';
import { useApp, useAppFields, useStrings } from '../app/hooks';
import type { Layout } from '../app/layout';
import type { OpenedFile } from './host-effects';
import { DebugIcon } from './icons';
import { LibraryContent } from './panes';
import type { ShellParts } from './parts';
import { FolderPicker } from './FolderPicker';

/** Matches no folder path (paths never hold a NUL), so every folder is offered and "to root" shows. */
const NO_FOLDER = '\u0000';

export interface OverlaysProps {
  parts: ShellParts;
  layout: Layout;
  openedFile: OpenedFile | null;
  onPickFolder: (file: OpenedFile, folder: string) => void;
  onDismissFile: (id: number) => void;
}

export function Overlays({ parts, layout, openedFile, onPickFolder, onDismissFile }: OverlaysProps) {
  const controller = useApp();
  const state = useAppFields('decrypting', 'shareOpen', 'folders', 'libraryOpen', 'debug');
  const strings = useStrings();
  const { commandPalette: Palette, quickNoteDialog: QuickNote, removeEncryptionDialog: RemoveEncryption } = parts;
  const { debugPanel: DebugPanel, shareSheet: ShareSheet } = parts;
  const forced = state.debug.forceState;

  return (
    <>
      {Palette && <Palette />}
      {QuickNote && <QuickNote />}
      {RemoveEncryption && (
        <RemoveEncryption
          open={state.decrypting !== null}
          path={state.decrypting ?? ''}
          onClose={() => controller.askRemoveEncryption(null)}
        />
      )}
      {DebugPanel && <DebugPanel />}
      {ShareSheet && <ShareSheet open={state.shareOpen} payload={null} onClose={() => controller.toggleShare(false)} />}
      {openedFile && (
        <FolderPicker
          key={openedFile.id}
          open
          current={NO_FOLDER}
          folders={state.folders}
          title={strings.library.openFileFolderTitle(openedFile.name)}
          onPick={(folder) => onPickFolder(openedFile, folder)}
          onClose={() => onDismissFile(openedFile.id)}
        />
      )}
      {layout !== 'triple' && (
        <Drawer open={state.libraryOpen} onClose={() => controller.toggleLibrary(false)} label={strings.library.label}>
          <LibraryContent parts={parts} />
        </Drawer>
      )}
      {forced !== null && (
        <button
          type="button"
          className="pa-debug-fab pa-nav__item"
          aria-label={strings.debug.title}
          onClick={() => controller.toggleDebug(true)}
        >
          <DebugIcon size={16} />
          {strings.debug.states[forced]}
        </button>
      )}
    </>
  );
}
