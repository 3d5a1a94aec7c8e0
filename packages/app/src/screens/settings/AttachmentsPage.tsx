/** The attachments page: where attachments go and how they are named, large images, and orphans. */
import { useEffect, useRef, useState } from 'react';
import { Button, TextField } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { ScreenSection } from '../../shell';
import { SettingChoice, quietly } from './controls';
import { OrphanCount } from './OrphanCount';

/** The orphan search: the number of attachments no note uses, null until searched. */
export function useOrphanCount() {
  const controller = useApp();
  const [count, setCount] = useState<number | null>(null);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);
  const search = () => {
    const store = controller.vaultRef;
    if (store === null) return;
    store.orphanAttachments().then(
      (paths) => live.current && setCount(paths.length),
      () => undefined,
    );
  };
  return { count, search };
}

export function AttachmentsPage() {
  const controller = useApp();
  useAppState();
  const strings = useStrings();
  const texts = strings.attachments;
  // The field keeps its own text from mount on; it is stored when the field loses focus.
  const [folder, setFolder] = useState(() => controller.attachmentFolderValue());
  const orphans = useOrphanCount();
  const placement = controller.attachmentPlacementValue();

  return (
    <>
      <SettingChoice
        caption={texts.folder}
        options={(['shared', 'beside', 'custom'] as const).map((value) => ({ value, label: texts.placement[value] }))}
        value={placement}
        onChange={(value) => quietly(controller.setAttachmentPlacement(value))}
      />
      {placement === 'custom' && (
        <TextField
          label={texts.customLabel}
          placeholder={texts.customHint}
          value={folder}
          onChange={(event) => setFolder(event.currentTarget.value)}
          onBlur={(event) => quietly(controller.setAttachmentFolder(event.currentTarget.value))}
        />
      )}
      <SettingChoice
        caption={texts.naming}
        options={(['hash', 'original', 'date-original'] as const).map((value) => ({ value, label: texts.namingValues[value] }))}
        value={controller.attachmentNamingValue()}
        onChange={(value) => quietly(controller.setAttachmentNaming(value))}
      />
      <SettingChoice
        caption={texts.largeImages}
        options={(['downscale', 'original'] as const).map((value) => ({ value, label: texts.largeImageValues[value] }))}
        value={controller.attachmentDownscaleValue() ? 'downscale' : 'original'}
        onChange={(value) => quietly(controller.setAttachmentDownscale(value === 'downscale'))}
        hint={texts.largeImagesHint}
      />
      <section className="pa-stack pa-stack--tight">
        <ScreenSection>{texts.actualPath}</ScreenSection>
        <span className="pa-tertiary-mono">{controller.attachmentPathHint()}</span>
      </section>
      <SettingChoice
        caption={texts.systemFolders}
        options={(['show', 'hide'] as const).map((value) => ({ value, label: texts.systemFolderValues[value] }))}
        value={controller.attachmentFoldersShownValue() ? 'show' : 'hide'}
        onChange={(value) => quietly(controller.setAttachmentFoldersShown(value === 'show'))}
        hint={texts.systemFoldersHint}
      />
      <div>
        <Button variant="secondary" onClick={orphans.search}>
          {texts.findOrphans}
        </Button>
      </div>
      <OrphanCount count={orphans.count} />
    </>
  );
}
