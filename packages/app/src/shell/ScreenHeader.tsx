/**
 * The way back from a screen that has no other: a header with a back button and the screen's title,
 * and Escape, which the shell's keyboard handler turns into the same `back` while a screen asks for it.
 */
import { useEffect } from 'react';
import { BackIcon, IconButton } from '@pernoka/ui';
import { useApp, useStrings } from '../app/hooks';

export function ScreenHeader({ title }: { title: string }) {
  const controller = useApp();
  const strings = useStrings();
  return (
    <div className="pa-header">
      <IconButton tone="ghost" icon={<BackIcon size={20} />} label={strings.app.back} onClick={() => controller.back()} />
      <h1 className="pa-h1 pa-h1--mobile pa-header__title">{title}</h1>
    </div>
  );
}

/** How many mounted screens leave on Escape. */
let escapeHolders = 0;

/**
 * While the calling screen is mounted, Escape goes back (once the palette, focus mode and the library
 * drawer, which Escape closes first, are out of the way; an open dialog takes Escape for itself).
 */
export function useEscapeBack(): void {
  useEffect(() => {
    escapeHolders++;
    return () => {
      escapeHolders--;
    };
  }, []);
}

/** Whether a mounted screen asked Escape to go back. */
export function escapeGoesBack(): boolean {
  return escapeHolders > 0;
}
