/**
 * The note's attachments in the editor screen: the URL cache the preview resolves through, files
 * attached from a drop or the file picker, and attachments and links opened from the editor.
 */
import { insertImageMarkdown, type NoteEditorHandle } from '@pernoka/editor';
import { useCallback, useEffect, useMemo, useRef, useState, type RefObject } from 'react';
import type { AppController } from '../../controller';
import { formatBytes } from '../../format';
import type { UiStrings } from '../../i18n';
import { AttachmentUrlCache } from '../../notes';
import { isImageTarget, isWebAddress, splitDropped } from './editor-data';
import { linkOpening } from './link-targets';

export interface ViewerTarget {
  src: string;
  alt: string;
}

export function useNoteAttachments(
  controller: AppController,
  path: string,
  strings: UiStrings,
  editor: RefObject<NoteEditorHandle | null>,
) {
  const [version, setVersion] = useState(0);
  const [viewer, setViewer] = useState<ViewerTarget | null>(null);
  const cache = useMemo(() => new AttachmentUrlCache(() => setVersion((n) => n + 1)), []);
  const storage = controller.vaultRef?.storage ?? null;
  useEffect(() => cache.attach(storage), [cache, storage]);
  useEffect(() => () => cache.clear(), [cache]);
  const pathRef = useRef(path);
  pathRef.current = path;

  /** Attaches one file to the note and puts its Markdown at the cursor. */
  const attach = useCallback(
    async (file: File) => {
      const stored = await controller.attachImage(file, pathRef.current);
      const view = editor.current?.view;
      if (!stored || !view) return;
      insertImageMarkdown(view, stored.markdown);
      view.focus();
    },
    [controller, editor],
  );

  /** Dropped files: every attachment in turn, then the notes imported into the current folder. */
  const drop = useCallback(
    async (files: readonly File[]) => {
      const { notes, attachments } = splitDropped(files);
      for (const file of attachments) await attach(file);
      if (notes.length === 0) return;
      const imported = await controller.importDroppedNotes(notes, controller.getState().folder ?? '');
      if (imported[0] !== undefined) controller.openNote(imported[0]);
    },
    [attach, controller],
  );

  // Paths written relative to the note's folder (as imported vaults have them) are read there too.
  const folder = path.includes('/') ? path.slice(0, path.lastIndexOf('/')) : '';
  const resolve = useCallback((target: string) => cache.resolve(target, folder), [cache, folder]);
  const size = useCallback(
    (target: string) => {
      const bytes = cache.size(target, folder);
      return bytes === null ? '' : formatBytes(bytes, strings);
    },
    [cache, folder, strings],
  );

  /**
   * Opens a link or attachment of the note: images in the viewer, web and mail addresses with the
   * system, vault files through the attachment opening; any other target is refused with a toast.
   */
  const open = useCallback(
    async (target: string) => {
      const opening = linkOpening(target);
      if (opening.kind === 'refused') {
        controller.toast({ message: strings.attachments.linkRefused });
        return;
      }
      if (opening.kind === 'web') {
        if (isWebAddress(opening.url) && isImageTarget(opening.url)) setViewer({ src: opening.url, alt: target });
        else await controller.host.openExternal(opening.url).catch(() => undefined);
        return;
      }
      if (isImageTarget(opening.path)) {
        const src = cache.resolve(opening.path, folder);
        if (src) setViewer({ src, alt: target });
        return;
      }
      await controller.openAttachmentFile(opening.path).catch(() => false);
    },
    [cache, controller, folder, strings],
  );

  /** Crops the viewed image; on success the cached picture is dropped and the viewer closes. */
  const crop = useCallback(
    async (target: string, rect: Parameters<AppController['cropAttachment']>[1]) => {
      const result = await controller.cropAttachment(target, rect);
      if (result) {
        cache.forget(target);
        setViewer(null);
      }
      return result;
    },
    [cache, controller],
  );

  return { version, viewer, setViewer, attach, drop, resolve, size, open, crop };
}
