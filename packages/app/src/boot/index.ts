export { NO_ROOT_TEXT, SHELL_SERVICES_DELAY_MS, bootDesktop, startShellServices } from './boot';
export { APP_VERSION, CLOUD_BASE_URL, LOCAL_OWNER, buildDesktopHost, describePlatform } from './desktop-host';
export type { DesktopHostOptions } from './desktop-host';
export type { AppHost, AuthCallback, AuthCallbackParser, BootRecord, CredentialStore, HostPlatform, PrefStore } from './host-types';
export { VAULT_LEFT_TEXT, VaultGate } from './vault-gate';
export { flushBeforeExit, installPageHandles, underAutomation } from './page-handles';
export type { PernokaDebugHandle } from './page-handles';
