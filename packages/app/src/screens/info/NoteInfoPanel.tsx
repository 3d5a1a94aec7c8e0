/**
 * Facts about one note (dates, size, reading time, attachments, backlinks) and its everyday actions:
 * version history, duplicate, archive, delete, and copying its path.
 */
import { Button } from '@pernoka/ui';
import { useMemo, useState } from 'react';
import { useApp, useStrings } from '../../app/hooks';
import { readingMinutes, shortDate } from '../../format';
import { countWords } from '../../model';
import { ScreenSection } from '../../shell/placeholders';
import { isEncryptedNotePath } from '../../vault';
import type { NoteInfoPanelProps } from '../editor/slots';
import { localAttachmentLinks } from './attachment-links';

export function NoteInfoPanel({ record, backlinks }: NoteInfoPanelProps) {
  const controller = useApp();
  const strings = useStrings();
  const { infoPanel } = strings.note;
  const [copied, setCopied] = useState(false);
  const words = useMemo(() => countWords(record.body), [record.body]);
  const attachments = useMemo(() => localAttachmentLinks(record.body), [record.body]);
  const encrypted = isEncryptedNotePath(record.path);

  const copyPath = async () => {
    try {
      await navigator.clipboard.writeText(record.path);
      setCopied(true);
    } catch {
      // Nothing was copied: the confirmation stays away.
    }
  };

  return (
    <div className="pa-info__panel">
      <ScreenSection>{infoPanel.title}</ScreenSection>
      <div className="pa-info__row">
        <span>{infoPanel.created}</span>
        <span className="pa-info__value">{shortDate(record.createdAt)}</span>
      </div>
      <div className="pa-info__row">
        <span>{infoPanel.updated}</span>
        <span className="pa-info__value">{shortDate(record.updatedAt)}</span>
      </div>
      <div className="pa-info__row">
        <span>{infoPanel.stats}</span>
        <span className="pa-info__value">
          {`${strings.list.words(words)} · ${infoPanel.chars(record.body.length)} · ${infoPanel.readingTime(readingMinutes(words))}`}
        </span>
      </div>
      {attachments.length > 0 && (
        <>
          <ScreenSection>{infoPanel.attachments}</ScreenSection>
          {attachments.map((target) => (
            <div key={target} className="pa-tertiary-mono">
              {target}
            </div>
          ))}
        </>
      )}
      {backlinks.length > 0 && (
        <>
          <ScreenSection>{infoPanel.backlinks}</ScreenSection>
          <div className="pa-backlinks__list">
            {backlinks.map((note) => (
              <button key={note.path} type="button" className="pa-backlinks__link" onClick={() => controller.openNote(note.path)}>
                {note.title || strings.app.untitled}
              </button>
            ))}
          </div>
        </>
      )}
      <ScreenSection>{infoPanel.actions}</ScreenSection>
      <div className="pa-info__actions">
        <Button variant="text" size="compact" onClick={() => controller.navigate({ name: 'versions', noteId: record.path })}>
          {strings.versions.title}
        </Button>
        {!encrypted && (
          <Button variant="text" size="compact" onClick={() => void controller.duplicate(record.path).catch(() => undefined)}>
            {strings.list.duplicate}
          </Button>
        )}
        <Button variant="text" size="compact" onClick={() => void controller.archive(record.path, !record.archived).catch(() => undefined)}>
          {record.archived ? strings.list.unarchive : strings.list.archive}
        </Button>
        <Button variant="text" size="compact" onClick={() => void controller.trashNote(record.path).catch(() => undefined)}>
          {strings.list.delete}
        </Button>
      </div>
      <ScreenSection>{infoPanel.path}</ScreenSection>
      <button type="button" className="pa-info__path" onClick={() => void copyPath()}>
        {record.path}
      </button>
      {copied && <div className="pa-tertiary-mono" role="status">{infoPanel.pathCopied}</div>}
    </div>
  );
}
