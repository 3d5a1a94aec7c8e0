/** The application's own icons, drawn on the same 24-unit grid as the kit's. */
import type { ReactNode } from 'react';
import { Icon, type KitIconProps } from '@pernoka/ui';

export type IconComponentProps = KitIconProps;

function appIcon(name: string, shapes: ReactNode) {
  const Component = (props: IconComponentProps) => <Icon {...props}>{shapes}</Icon>;
  Component.displayName = name;
  return Component;
}

export const ShareIcon = appIcon(
  'ShareIcon',
  <>
    <circle cx="18" cy="5" r="3" />
    <circle cx="6" cy="12" r="3" />
    <circle cx="18" cy="19" r="3" />
    <path d="M8.6 10.5 15.4 6.6" />
    <path d="M8.6 13.5 15.4 17.4" />
  </>,
);

export const MenuIcon = appIcon('MenuIcon', <path d="M4 7h16M4 12h16M4 17h16" />);

export const ArchiveIcon = appIcon('ArchiveIcon', <path d="M3 7h18v3H3zM5 10v9h14v-9M10 14h4" />);

export const SettingsIcon = appIcon(
  'SettingsIcon',
  <>
    <circle cx="12" cy="12" r="3" />
    <path d="M12 3v2M12 19v2M21 12h-2M5 12H3M18.4 5.6l-1.4 1.4M7 17l-1.4 1.4M18.4 18.4 17 17M7 7 5.6 5.6" />
  </>,
);

export const HelpIcon = appIcon(
  'HelpIcon',
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M9.5 9.5a2.5 2.5 0 1 1 3.2 2.4c-.6.2-.7.7-.7 1.1v.5" />
    <path d="M12 17h.01" />
  </>,
);

export const FeedbackIcon = appIcon(
  'FeedbackIcon',
  <>
    <path d="M20 12a7 7 0 0 1-7 7H9l-4 3v-4.2A7 7 0 0 1 4 12v-.5A6.5 6.5 0 0 1 10.5 5h3A6.5 6.5 0 0 1 20 11.5z" />
    <path d="M9 12h.01M12 12h.01M15 12h.01" />
  </>,
);

export const FingerprintIcon = appIcon(
  'FingerprintIcon',
  <>
    <path d="M12 4a8 8 0 0 1 8 8v2" />
    <path d="M4 12a8 8 0 0 1 4-6.9" />
    <path d="M8 12a4 4 0 0 1 8 0v4" />
    <path d="M12 12v5" />
    <path d="M6 18c1.2-1.4 2-3.4 2-6" />
    <path d="M16 20c.6-1.2 1-2.6 1-4" />
  </>,
);

export const MergeIcon = appIcon(
  'MergeIcon',
  <>
    <path d="M7 4v6a4 4 0 0 0 4 4h6" />
    <path d="M14 11l3 3-3 3" />
    <path d="M7 14v6" />
  </>,
);

export const DebugIcon = appIcon(
  'DebugIcon',
  <>
    <rect x="8" y="7" width="8" height="12" rx="4" />
    <path d="M4 11h4M16 11h4M4 17h4M16 17h4M9 7 8 4M15 7l1-3" />
  </>,
);
