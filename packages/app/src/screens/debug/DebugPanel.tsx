/** The debug panel: force any state of the screen × state matrix onto the screens, and open the screen. */
import { useState } from 'react';
import { Button, Modal, SegmentedControl, joinClasses } from '@pernoka/ui';
import { useApp, useAppFields, useStrings } from '../../app/hooks';
import type { AppController } from '../../controller';
import { screenStateMatrix, type BackendId, type ForcedScreenState, type ScreenName } from '../../state';

const SCREENS = Object.keys(screenStateMatrix) as ScreenName[];
const STATES = ['empty', 'loading', 'offline', 'error', 'locked'] as const satisfies readonly ForcedScreenState[];
const BACKENDS = ['none', 'local', 'webdav', 'yandex', 'pernoka'] as const;

/** Opens the screen whose cell was picked. */
export function openPickedScreen(controller: AppController, screen: ScreenName): void {
  const state = controller.getState();
  switch (screen) {
    case 'list':
      controller.setScope('all');
      controller.navigate({ name: 'list' });
      break;
    case 'folder':
      // A folder of attachments lists its files instead of the folder's states.
      controller.openFolder(state.folders.find((folder) => folder.system !== true)?.path ?? '');
      break;
    case 'note':
    case 'backlinks': {
      const first = state.notes[0];
      if (first) controller.openNote(first.path);
      else void controller.createNote().catch(() => undefined);
      break;
    }
    case 'search':
      controller.navigate({ name: 'search' });
      break;
    case 'library':
      controller.navigate({ name: 'list' });
      controller.toggleLibrary(true);
      break;
    case 'archive':
      controller.navigate({ name: 'archive' });
      break;
    case 'trash':
      controller.navigate({ name: 'trash' });
      break;
    case 'settingsSync':
      controller.navigate({ name: 'settings', section: 'sync' });
      break;
  }
}

export function DebugPanel() {
  const controller = useApp();
  const { debugOpen, debug } = useAppFields('debugOpen', 'debug');
  const strings = useStrings();
  const texts = strings.debug;
  const [picked, setPicked] = useState<ScreenName | null>(null);
  const close = () => controller.toggleDebug(false);

  const pick = (screen: ScreenName, state: ForcedScreenState) => {
    controller.setDebug({ forceState: state });
    setPicked(screen);
    openPickedScreen(controller, screen);
    close();
  };

  return (
    <Modal open={debugOpen} onClose={close} title={texts.title} closeLabel={strings.app.close} wide>
      <div className="pa-stack pa-stack--tight">
        {SCREENS.map((screen) => (
          <div key={screen}>
            <div className="pa-section">{texts.screens[screen]}</div>
            <div className="pa-debug-grid">
              {STATES.map((state) => {
                const allowed = screenStateMatrix[screen][state];
                return (
                  <button
                    key={state}
                    type="button"
                    className={joinClasses('pa-debug-cell', debug.forceState === state && 'pa-debug-cell--active')}
                    aria-label={`${texts.screens[screen]} · ${texts.states[state]}`}
                    disabled={!allowed}
                    title={allowed ? undefined : texts.notApplicable}
                    onClick={() => pick(screen, state)}
                  >
                    {texts.states[state]}
                  </button>
                );
              })}
            </div>
          </div>
        ))}
        <div className="pa-section">{texts.backend}</div>
        {/* No screen shows a forced backend, so none can be chosen. */}
        <div title={texts.backendUnused}>
          <SegmentedControl
            label={texts.backend}
            options={BACKENDS.map((value) => ({ value, label: texts.backends[value], disabled: value !== 'none' }))}
            value={debug.forceSyncBackend ?? 'none'}
            onChange={(value) => controller.setDebug({ forceSyncBackend: value === 'none' ? null : (value as BackendId) })}
          />
        </div>
        <div className="pa-row-between">
          <span className="pa-tertiary-mono">
            {debug.forceState !== null
              ? texts.active(picked ? texts.screens[picked] : texts.screen, texts.states[debug.forceState])
              : texts.subtitle}
          </span>
          <Button
            variant="text"
            onClick={() => {
              controller.setDebug({ forceState: null, forceSyncBackend: null });
              setPicked(null);
              close();
            }}
          >
            {texts.reset}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
