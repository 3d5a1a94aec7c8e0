/** The editor page: mode, list marks and indent, the formatting panel's place, and three switches. */
import { listIndents, listMarkColors, panelPlacements, useTheme, type ListMarker } from '@pernoka/ui';
import { useStrings } from '../../app/hooks';
import { SettingChoice, SettingSwitch } from './controls';

/** How each list marker is shown on its segment. */
const MARKER_LABELS: readonly { value: ListMarker; label: string }[] = [
  { value: '-', label: '—' },
  { value: '*', label: '∗' },
  { value: '+', label: '+' },
];

export function EditorPage() {
  const texts = useStrings().settings.editor;
  const { editor, setEditor } = useTheme();
  return (
    <>
      <SettingChoice
        caption={texts.mode}
        options={(['simple', 'pro'] as const).map((value) => ({ value, label: texts.modeValues[value] }))}
        value={editor.mode}
        onChange={(mode) => setEditor({ mode })}
        hint={editor.mode === 'pro' ? texts.modeHintPro : texts.modeHint}
      />
      <SettingChoice caption={texts.listMarker} options={MARKER_LABELS} value={editor.listMarker} onChange={(listMarker) => setEditor({ listMarker })} />
      <SettingChoice
        caption={texts.listMarkColor}
        options={listMarkColors.map((value) => ({ value, label: texts.listMarkColors[value] }))}
        value={editor.listMarkColor}
        onChange={(listMarkColor) => setEditor({ listMarkColor })}
      />
      <SettingChoice
        caption={texts.listIndent}
        options={listIndents.map((value) => ({ value, label: texts.listIndents[value] }))}
        value={editor.listIndent}
        onChange={(listIndent) => setEditor({ listIndent })}
      />
      <SettingChoice
        caption={texts.panelPlacement}
        options={panelPlacements.map((value) => ({ value, label: texts.panelPlacements[value] }))}
        value={editor.panelPlacement}
        onChange={(panelPlacement) => setEditor({ panelPlacement })}
        hint={texts.panelPlacementHint}
      />
      <SettingSwitch label={texts.typewriter} checked={editor.typewriter} onChange={(typewriter) => setEditor({ typewriter })} />
      <SettingSwitch label={texts.moveDone} checked={editor.moveDone} onChange={(moveDone) => setEditor({ moveDone })} />
      <SettingSwitch label={texts.spellcheck} checked={editor.spellcheck} onChange={(spellcheck) => setEditor({ spellcheck })} />
    </>
  );
}
