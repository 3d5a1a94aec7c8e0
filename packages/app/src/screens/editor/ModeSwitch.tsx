/** The editor mode switch: simple or pro, and in pro mode whether all markup shows. */
import { HashIcon, useTheme } from '@pernoka/ui';
import { useApp, useAppFields, useStrings } from '../../app/hooks';
import { CodeBracketsIcon, EyeIcon } from './icons';

export function ModeSwitch() {
  const controller = useApp();
  const { rawMode } = useAppFields('rawMode');
  const strings = useStrings();
  const { editor, setEditor } = useTheme();
  const pro = editor.mode === 'pro';
  const modeLabel = pro ? strings.note.modePro : strings.note.modeSimple;
  const markupLabel = rawMode ? strings.note.markupHide : strings.note.markupShow;
  const switchMode = () => {
    const next = pro ? 'simple' : 'pro';
    setEditor({ mode: next });
    if (next === 'simple' && rawMode) controller.toggleRawMode(false);
  };
  return (
    <div className="pa-modeswitch" role="group" aria-label={strings.settings.editor.mode}>
      <button type="button" className="pa-modeswitch__btn" aria-pressed={pro} aria-label={modeLabel} title={modeLabel} onClick={switchMode}>
        {pro ? <CodeBracketsIcon size={16} /> : <EyeIcon size={16} />}
      </button>
      {pro && (
        <button
          type="button"
          className="pa-modeswitch__btn"
          aria-pressed={rawMode}
          aria-label={markupLabel}
          title={markupLabel}
          onClick={() => controller.toggleRawMode(!rawMode)}
        >
          <HashIcon size={16} />
        </button>
      )}
    </div>
  );
}
