/**
 * The note's actions in a sheet: focus mode, the raw markup, encrypting the note or removing its
 * encryption, and, on narrow windows, the information panel.
 */
import { Button, Sheet } from '@pernoka/ui';
import { useState } from 'react';
import { useApp, useAppFields, useStrings } from '../../app/hooks';
import { encryptionOffer } from '../../crypto/offer';
import { isEncryptedNotePath } from '../../vault';
import type { NoteSheetProps } from '../editor/slots';
import { NoteInfoPanel } from '../info/NoteInfoPanel';
import { EncryptNoteSheet } from './EncryptNoteSheet';

export function NoteSheet({ record, backlinks, open, onClose, withInfo = true, offersEncryption = encryptionOffer }: NoteSheetProps & { offersEncryption?: boolean }) {
  const controller = useApp();
  const state = useAppFields('rawMode');
  const strings = useStrings();
  const [encrypting, setEncrypting] = useState(false);
  const encrypted = isEncryptedNotePath(record.path);

  return (
    <>
      <Sheet className="pa-crypto-sheet pa-crypto-sheet--wide" open={open} onClose={onClose} title={strings.note.infoPanel.title}>
        <div className="pa-note-sheet">
          <div className="pa-note-sheet__actions">
            <Button
              variant="text"
              onClick={() => {
                controller.toggleFocusMode(true);
                onClose();
              }}
            >
              {strings.note.focus}
            </Button>
            <Button variant="text" aria-pressed={state.rawMode} onClick={() => controller.toggleRawMode(!state.rawMode)}>
              {strings.note.raw}
            </Button>
            {encrypted ? (
              <Button
                variant="text"
                onClick={() => {
                  controller.askRemoveEncryption(record.path);
                  onClose();
                }}
              >
                {strings.crypto.removeTitle}
              </Button>
            ) : (
              offersEncryption && (
                <Button
                  variant="text"
                  onClick={() => {
                    setEncrypting(true);
                    onClose();
                  }}
                >
                  {strings.list.encrypt}
                </Button>
              )
            )}
          </div>
          {withInfo && <NoteInfoPanel record={record} backlinks={backlinks} />}
        </div>
      </Sheet>
      {!encrypted && offersEncryption && <EncryptNoteSheet open={encrypting} path={record.path} onClose={() => setEncrypting(false)} />}
    </>
  );
}
