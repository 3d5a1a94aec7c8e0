/**
 * The settings: a header with back and the title, the navigation of the sections, and the page of
 * the route's section. Every control writes at once; the screen keeps no settings of its own.
 */
import { useEffect, useState, type ComponentType } from 'react';
import { BackIcon, Badge, IconButton, joinClasses } from '@pernoka/ui';
import { useApp, useStrings } from '../../app/hooks';
import { AboutPage } from './AboutPage';
import { AccountPage } from './AccountPage';
import { AppearancePage } from './AppearancePage';
import { AttachmentsPage } from './AttachmentsPage';
import { EditorPage } from './EditorPage';
import { SecurityPage } from './SecurityPage';
import { SyncPage } from './SyncPage';
import { TransferPage } from './TransferPage';
import { currentNavItem, pageOfSection, settingsSections, type SettingsSectionId } from './settings-values';
import { useEscapeBack } from '../../shell/ScreenHeader';

/** The page of each section; "storage" shows the sync page (see `pageOfSection`). */
export const settingsPages: Partial<Record<SettingsSectionId, ComponentType>> = {
  appearance: AppearancePage,
  editor: EditorPage,
  attachments: AttachmentsPage,
  sync: SyncPage,
  security: SecurityPage,
  transfer: TransferPage,
  account: AccountPage,
  about: AboutPage,
};

/** Whether a vault password exists: asked once per mount; an answer after unmount is dropped. */
function useHasVaultPassword(): boolean | null {
  const controller = useApp();
  const [answer, setAnswer] = useState<boolean | null>(null);
  useEffect(() => {
    let live = true;
    controller.hasVaultPassword().then(
      (has) => live && setAnswer(has),
      () => live && setAnswer(false),
    );
    return () => {
      live = false;
    };
  }, [controller]);
  return answer;
}

export function SettingsScreen({ section }: { section: string }) {
  const controller = useApp();
  const strings = useStrings();
  useEscapeBack();
  const hasPassword = useHasVaultPassword();
  const current = currentNavItem(section);
  const pageId = pageOfSection(section);
  const Page = pageId === null ? null : settingsPages[pageId];

  return (
    <>
      <header className="pa-header">
        <IconButton icon={<BackIcon size={20} />} label={strings.app.back} tone="ghost" onClick={() => controller.back()} />
        <h1 className="pa-h1 pa-h1--mobile pa-header__title">{strings.settings.title}</h1>
      </header>
      <div className="pa-settings">
        <nav className="pa-settings__nav" aria-label={strings.settings.nav}>
          {settingsSections.map((id) => {
            const soon = id === 'security' && hasPassword !== true;
            const active = id === current;
            return (
              <button
                key={id}
                type="button"
                className={joinClasses(
                  'pa-settings__nav-item',
                  active && 'pa-settings__nav-item--active',
                  soon && 'pa-settings__nav-item--soon',
                )}
                aria-current={active ? 'page' : undefined}
                disabled={soon}
                onClick={() => controller.navigate({ name: 'settings', section: id }, { replace: true })}
              >
                {strings.settings.sections[id]}
                {soon && <Badge tone="neutral">{strings.settings.security.soon}</Badge>}
              </button>
            );
          })}
        </nav>
        {/* A scroll area of its own for each section: a page opens at its top, not where the last one was left. */}
        <div className="pa-scroll" key={section}>
          <div className="pa-page pa-stack">{Page && <Page />}</div>
        </div>
      </div>
    </>
  );
}
