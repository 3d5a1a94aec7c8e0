/** The vault folder on the storage page: where it is, changing it, unused attachments and the index. */
import { useState } from 'react';
import { Button } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { formatBytes } from '../../format/sizes';
import { ScreenSection } from '../../shell';
import { useOrphanCount } from './AttachmentsPage';
import { OrphanCount } from './OrphanCount';
import { changeVaultFolder, vaultFolderOf } from './vault-folder';

export function StorageBlock() {
  const controller = useApp();
  const state = useAppState();
  const strings = useStrings();
  const texts = strings.settings.storage;
  const orphans = useOrphanCount();
  const [changing, setChanging] = useState(false);
  const [rebuilding, setRebuilding] = useState(false);
  const folder = vaultFolderOf(controller);

  const change = () => {
    setChanging(true);
    void changeVaultFolder(controller).finally(() => setChanging(false));
  };
  const rebuild = () => {
    if (controller.vaultRef === null) return;
    setRebuilding(true);
    void controller
      .rebuildVault()
      .catch(() => undefined)
      .finally(() => setRebuilding(false));
  };

  return (
    <>
      <section className="pa-stack pa-stack--tight">
        <ScreenSection>{texts.pathLabel}</ScreenSection>
        {folder !== null && (
          <span className="pa-tertiary-mono" data-testid="vault-folder">
            {folder}
          </span>
        )}
        <div className="pa-info__row">
          <span>{texts.filesLabel}</span>
          <span className="pa-info__value">{state.notes.length}</span>
        </div>
        <div className="pa-info__row">
          <span>{texts.sizeLabel}</span>
          <span className="pa-info__value">{formatBytes(state.sync.bytes, strings)}</span>
        </div>
      </section>
      <section className="pa-stack pa-stack--tight">
        <div>
          <Button variant="secondary" loading={changing} onClick={change}>
            {texts.changeFolder}
          </Button>
        </div>
        <p className="pa-muted pa-hint">{texts.changeFolderHint}</p>
      </section>
      <section className="pa-stack pa-stack--tight">
        <div>
          <Button variant="secondary" onClick={orphans.search}>
            {texts.findOrphans}
          </Button>
        </div>
        <OrphanCount count={orphans.count} />
      </section>
      <section className="pa-stack pa-stack--tight">
        <div>
          <Button variant="secondary" loading={rebuilding} onClick={rebuild}>
            {texts.rebuild}
          </Button>
        </div>
        <p className="pa-muted pa-hint">{texts.rebuildHint}</p>
      </section>
    </>
  );
}
