/** The encryption screens' own line icons. */
import { Icon, type KitIconProps } from '@pernoka/ui';

export function FingerprintIcon(props: KitIconProps) {
  return (
    <Icon {...props}>
      <path d="M6.5 7.5A7 7 0 0 1 19 11.5v1.5" />
      <path d="M5 11.5c0-.8.1-1.6.4-2.3" />
      <path d="M8.5 19.5c.9-1.6 1.5-3.6 1.5-6v-2a2 2 0 0 1 4 0v2c0 2.8-.7 5.3-1.9 7.3" />
      <path d="M7 16.5c.6-1 1-2.2 1-3.5v-1.5a4 4 0 0 1 8 0V13c0 1.6-.2 3.1-.7 4.5" />
      <path d="M18.6 16.5c.3-1.1.4-2.3.4-3.5" />
    </Icon>
  );
}

/** The desktop keyring's key, where the host keeps the vault key there. */
export function KeyIcon(props: KitIconProps) {
  return (
    <Icon {...props}>
      <circle cx="8" cy="15" r="4" />
      <path d="M10.8 12.2 19 4M15.5 7.5l2.5 2.5M17.5 5.5 20 8" />
    </Icon>
  );
}
