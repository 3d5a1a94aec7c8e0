/** The note editor's header: back, the folder crumb, the mode switch and the note's actions. */
import { BackIcon, IconButton, InfoIcon, LockIcon } from '@pernoka/ui';
import { useStrings } from '../../app/hooks';
import { ModeSwitch } from './ModeSwitch';

export interface EditorHeaderProps {
  crumb: string;
  onBack(): void;
  /** Shown while the note is unlocked. */
  onLock?: () => void;
  /** Shown when there is an information panel or sheet to open. */
  onInfo?: () => void;
  /** Shown when there is a note sheet to open. */
  onMore?: () => void;
}

export function EditorHeader({ crumb, onBack, onLock, onInfo, onMore }: EditorHeaderProps) {
  const strings = useStrings();
  return (
    <div className="pa-header">
      <IconButton tone="ghost" icon={<BackIcon />} label={strings.app.back} onClick={onBack} />
      <span className="pa-header__crumb">{crumb}</span>
      <div className="pa-header__actions">
        <ModeSwitch />
        {onLock && <IconButton tone="ghost" icon={<LockIcon />} label={strings.note.lockNow} onClick={onLock} />}
        {onInfo && <IconButton tone="ghost" icon={<InfoIcon />} label={strings.note.info} onClick={onInfo} />}
        {onMore && <IconButton tone="ghost" icon={<span aria-hidden="true">⋯</span>} label={strings.app.more} onClick={onMore} />}
      </div>
    </div>
  );
}
