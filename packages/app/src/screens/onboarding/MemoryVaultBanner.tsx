/**
 * The line under the title bar while the notes live only in memory: it says they are not saved to
 * disk and offers to pick a folder, into which the notes written so far are carried.
 */
import { useRef, useState } from 'react';
import { Button, InlineNote } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { keepMemoryVaultOnDisk, memoryStorageOf } from './folder-step';

const BANNER_SPACING = { padding: 'var(--sp-8) var(--sp-12) 0', flexShrink: 0 } as const;

export function MemoryVaultBanner() {
  const controller = useApp();
  // Renders again on every change of the state, so a vault opened elsewhere takes the banner away.
  useAppState();
  const strings = useStrings();
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  if (memoryStorageOf(controller) === null) return null;

  const pick = async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await keepMemoryVaultOnDisk(controller);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  return (
    <div style={BANNER_SPACING}>
      <InlineNote tone="warning">
        <div className="pa-row-between" role="status">
          <span>{strings.onboarding.memoryVault.banner}</span>
          <Button variant="secondary" size="compact" loading={busy} onClick={() => void pick()}>
            {strings.onboarding.memoryVault.pickFolder}
          </Button>
        </div>
      </InlineNote>
    </div>
  );
}
