/**
 * The texts of unlocking with the host's protected secret: a fingerprint's where the host confirms
 * with biometrics, the desktop keyring's where it keeps the key in the keyring and asks in a dialog
 * (nothing there promises a fingerprint).
 */
import type { HelloBridge } from '../../host/hello';
import type { UiStrings } from '../../i18n';

export interface HelloTexts {
  toggle: string;
  use: string;
  title: string;
  subtitle: string;
  stale: string;
}

export function helloTexts({ crypto }: Pick<UiStrings, 'crypto'>, bridge: HelloBridge | null): HelloTexts {
  if (bridge?.confirmation === 'keyring') {
    return { toggle: crypto.keyringToggle, use: crypto.useKeyring, title: crypto.keyringTitle, subtitle: crypto.keyringSubtitle, stale: crypto.keyringStale };
  }
  return {
    toggle: crypto.biometricsToggle,
    use: crypto.useBiometrics,
    title: crypto.biometricsTitle,
    subtitle: crypto.biometricsSubtitle,
    stale: crypto.biometricsStale,
  };
}
