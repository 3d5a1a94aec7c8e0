/**
 * The quick note: a bottom sheet with one text area, the folder it lands in and an image button.
 * Mounted once by the shell; the chosen folder stays from one opening to the next.
 */
import { useCallback, useEffect, useMemo, useRef, useState, type ChangeEvent, type KeyboardEvent } from 'react';
import { Button, FolderIcon, IconButton, ImageIcon, Sheet } from '@pernoka/ui';
import { useApp, useAppFields, useStrings } from '../../app/hooks';
import { useResetOnOpen } from '../../app/reset-on-open';
import { FolderMenu, folderRows } from './FolderMenu';

export function QuickNoteDialog() {
  const controller = useApp();
  const { quickNoteOpen, folders } = useAppFields('quickNoteOpen', 'folders');
  const strings = useStrings();
  const texts = strings.quickNote;
  const [text, setText] = useState('');
  const [folder, setFolder] = useState('');
  const [menuOpen, setMenuOpen] = useState(false);
  const [saving, setSaving] = useState(false);
  const field = useRef<HTMLTextAreaElement>(null);
  const folderButton = useRef<HTMLButtonElement>(null);
  const picker = useRef<HTMLInputElement>(null);
  const busy = useRef(false);

  useResetOnOpen(quickNoteOpen, () => {
    setText('');
    setSaving(false);
    setMenuOpen(false);
  });
  useEffect(() => {
    if (!quickNoteOpen) return;
    busy.current = false;
    field.current?.focus();
  }, [quickNoteOpen]);

  const rows = useMemo(
    () => folderRows(folders.filter((node) => !node.system).map((node) => node.path), texts.rootFolder),
    [folders, texts.rootFolder],
  );
  const chosenLabel = rows.find((row) => row.path === folder)?.label ?? texts.rootFolder;
  const empty = text.trim() === '';

  const save = async () => {
    if (empty || busy.current) return;
    busy.current = true;
    setSaving(true);
    try {
      const path = await controller.saveQuickNote(text, folder === '' ? undefined : folder);
      if (path !== null) {
        setText('');
        controller.toast({ message: texts.saved, actionLabel: texts.open2, onAction: () => controller.openNote(path) });
      }
    } catch {
      // The text stays for another try; the write's own error has been said.
    } finally {
      busy.current = false;
      setSaving(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void save();
    }
  };

  const onImage = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    const stored = await controller.attachImage(file).catch(() => null);
    if (stored === null) {
      controller.toast({ message: strings.errors.imageInsertFailed });
      return;
    }
    setText((current) => (current === '' ? stored.markdown : `${current}\n${stored.markdown}`));
  };

  const closeMenu = useCallback(() => setMenuOpen(false), []);

  return (
    <Sheet open={quickNoteOpen} onClose={() => controller.closeQuickNote()} title={texts.title} className="pa-quick-sheet">
      <div className="pa-quick">
        <textarea
          ref={field}
          className="pa-quick__text"
          value={text}
          placeholder={texts.placeholder}
          aria-label={texts.fieldLabel}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <div className="pa-quick__row">
          <button
            ref={folderButton}
            type="button"
            className="pa-quick__folder"
            aria-label={texts.folderLabel}
            aria-haspopup="listbox"
            aria-expanded={menuOpen}
            onClick={() => setMenuOpen((open) => !open)}
          >
            <FolderIcon size={16} />
            <span className="pa-quick__folder-name">{chosenLabel}</span>
          </button>
          {menuOpen && (
            <FolderMenu
              rows={rows}
              chosen={folder}
              label={texts.folderLabel}
              anchor={folderButton}
              onChoose={(path) => {
                setFolder(path);
                setMenuOpen(false);
              }}
              onClose={closeMenu}
            />
          )}
          <IconButton tone="ghost" icon={<ImageIcon size={18} />} label={texts.attach} onClick={() => picker.current?.click()} />
          <input ref={picker} type="file" accept="image/*" hidden onChange={(event) => void onImage(event)} />
          <span className="pa-quick__grow" />
          <Button size="compact" disabled={empty || saving} onClick={() => void save()}>
            {saving ? texts.saving : texts.save}
          </Button>
        </div>
      </div>
    </Sheet>
  );
}
