/** The appearance page: the preview, theme, accent, text, column, density, folder notes and search. */
import {
  Button,
  accentIds,
  editorColumnWidths,
  editorFontSizes,
  editorLineHeights,
  editorMargins,
  joinClasses,
  themePreferences,
  useTheme,
} from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { DebugIcon, ScreenSection } from '../../shell';
import { SettingChoice, SettingSwitch, quietly } from './controls';
import { fontSizeAt, fontSizePosition, valueByText } from './settings-values';

export function AppearancePage() {
  const controller = useApp();
  useAppState();
  const strings = useStrings();
  const texts = strings.settings.appearance;
  const theme = useTheme();
  const { editor } = theme;
  const lastSize = editorFontSizes.length - 1;

  return (
    <>
      <div className="pa-preview pa-stack pa-stack--tight">
        <span className="pa-caption">{texts.previewTitle}</span>
        <h2 className="pa-h2">{strings.list.title}</h2>
        <p className="p-body">{texts.previewBody}</p>
        <span className="pa-tertiary-mono">{strings.note.statusAutosave}</span>
      </div>
      <SettingChoice
        caption={texts.theme}
        options={themePreferences.map((value) => ({ value, label: texts.themes[value] }))}
        value={theme.preference}
        onChange={(value) => theme.setTheme(value)}
      />
      <section className="pa-stack pa-stack--tight">
        <ScreenSection>{texts.accent}</ScreenSection>
        <div className="pa-swatches" role="radiogroup" aria-label={texts.accent}>
          {accentIds.map((accent) => {
            const current = theme.accent === accent;
            return (
              <button
                key={accent}
                type="button"
                role="radio"
                aria-checked={current}
                aria-label={texts.accents[accent]}
                title={texts.accents[accent]}
                data-accent={accent}
                className={joinClasses('pa-swatch', current && 'pa-swatch--active')}
                onClick={() => theme.setAccent(accent)}
              />
            );
          })}
        </div>
      </section>
      <section className="pa-stack pa-stack--tight">
        <ScreenSection>{texts.fontSize}</ScreenSection>
        <div className="pa-row-between">
          <span className="pa-muted" aria-hidden="true">
            {texts.fontSizeSmall}
          </span>
          <input
            type="range"
            className="pa-slider"
            min={0}
            max={lastSize}
            step={1}
            aria-label={texts.fontSize}
            value={fontSizePosition(editor.fontSize)}
            onChange={(event) => {
              const size = fontSizeAt(event.currentTarget.value);
              if (size !== null) theme.setEditor({ fontSize: size });
            }}
          />
          <span style={{ fontSize: 20 }} aria-hidden="true">
            {texts.fontSizeLarge}
          </span>
        </div>
      </section>
      <SettingChoice
        caption={texts.lineHeight}
        options={editorLineHeights.map((value) => ({ value: String(value), label: texts.lineHeightValues[String(value) as '1.45'] }))}
        value={String(editor.lineHeight)}
        onChange={(text) => {
          const value = valueByText(editorLineHeights, text);
          if (value !== null) theme.setEditor({ lineHeight: value });
        }}
      />
      <SettingChoice
        caption={texts.columnWidth}
        options={editorColumnWidths.map((value) => ({ value: String(value), label: texts.columnWidthValues[String(value) as '640'] }))}
        value={String(editor.columnWidth)}
        onChange={(text) => {
          const value = valueByText(editorColumnWidths, text);
          if (value !== null) theme.setEditor({ columnWidth: value });
        }}
      />
      <SettingChoice
        caption={texts.margins}
        options={editorMargins.map((value) => ({ value, label: texts.marginsValues[value] }))}
        value={editor.margins}
        onChange={(margins) => theme.setEditor({ margins })}
        hint={texts.marginsHint}
      />
      <SettingChoice
        caption={texts.typeface}
        options={(['sans', 'serif'] as const).map((value) => ({ value, label: texts.typefaceValues[value] }))}
        value={editor.typeface}
        onChange={(typeface) => theme.setEditor({ typeface })}
      />
      <SettingSwitch label={texts.compact} checked={editor.compact} onChange={(compact) => theme.setEditor({ compact })} />
      <SettingChoice
        caption={texts.subfolderNotes}
        options={(['own', 'nested'] as const).map((value) => ({ value, label: texts.subfolderNotesValues[value] }))}
        value={controller.subfolderNotesValue() ? 'nested' : 'own'}
        onChange={(value) => quietly(controller.setSubfolderNotes(value === 'nested'))}
        hint={texts.subfolderNotesHint}
      />
      <SettingChoice
        caption={texts.searchMode}
        options={(['speed', 'memory'] as const).map((value) => ({ value, label: texts.searchModeValues[value] }))}
        value={controller.searchModeValue()}
        onChange={(value) => quietly(controller.setSearchMode(value))}
        hint={texts.searchModeHint}
      />
      <div>
        <Button variant="text" iconStart={<DebugIcon size={16} />} onClick={() => controller.toggleDebug(true)}>
          {strings.settings.debugMenu}
        </Button>
      </div>
    </>
  );
}
