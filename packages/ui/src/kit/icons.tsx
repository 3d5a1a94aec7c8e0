import type { ReactNode, SVGProps } from 'react';

export interface IconProps extends Omit<SVGProps<SVGSVGElement>, 'children'> {
  /** Pixels or any CSS length; the list size by default. */
  size?: number | string;
  children?: ReactNode;
}

/**
 * A size in pixels goes in the width and height attributes; any other CSS length (a design token)
 * goes in the style, since some engines refuse a var() in those attributes.
 */
function sized(size: number | string) {
  if (typeof size === 'number' || /^\d+(\.\d+)?$/.test(size)) return { width: size, height: size };
  return { style: { width: size, height: size } };
}

/** The base of every kit icon: a stroked 24-unit drawing in the current colour. */
export function Icon({ size = 'var(--icon-list)', children, ...rest }: IconProps) {
  return (
    <svg
      viewBox="0 0 24 24"
      {...sized(size)}
      fill="none"
      stroke="currentColor"
      strokeWidth="var(--icon-stroke)"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
      {...rest}
    >
      {children}
    </svg>
  );
}

export type KitIconProps = Omit<IconProps, 'children'>;

function icon(name: string, shapes: ReactNode) {
  const Component = (props: KitIconProps) => <Icon {...props}>{shapes}</Icon>;
  Component.displayName = name;
  return Component;
}

export const ChevronRightIcon = icon('ChevronRightIcon', <path d="M9.5 5 16.5 12 9.5 19" />);

export const CheckIcon = icon('CheckIcon', <path d="M5 12.5 9.5 17 19 7" />);

export const CloseIcon = icon('CloseIcon', <path d="M6 6 18 18M18 6 6 18" />);

export const SearchIcon = icon(
  'SearchIcon',
  <>
    <circle cx="11" cy="11" r="7" />
    <path d="M16.3 16.3 20.5 20.5" />
  </>,
);

export const PlusIcon = icon('PlusIcon', <path d="M12 5v14M5 12h14" />);

export const LockIcon = icon(
  'LockIcon',
  <>
    <rect x="4.75" y="10.5" width="14.5" height="9.5" rx="2.5" />
    <path d="M8.5 10.5V7.75a3.5 3.5 0 0 1 7 0v2.75" />
  </>,
);

export const PinIcon = icon(
  'PinIcon',
  <path d="M10 3.5h4M10.6 3.5v4.6L7.5 12.7h9l-3.1-4.6V3.5M12 12.7v7.8" />,
);

export const PaperclipIcon = icon(
  'PaperclipIcon',
  <path
    transform="rotate(45 12 12)"
    d="M9.4 8.5V14a2.6 2.6 0 0 0 5.2 0V8a4.6 4.6 0 0 0-9.2 0v6a6.6 6.6 0 0 0 13.2 0V6.5"
  />,
);

export const ClockIcon = icon(
  'ClockIcon',
  <>
    <circle cx="12" cy="12" r="8.5" />
    <path d="M12 7.5V12l3 1.8" />
  </>,
);

export const InfoIcon = icon(
  'InfoIcon',
  <>
    <circle cx="12" cy="12" r="8.5" />
    <path d="M12 11.2V16M12 8.2h.01" />
  </>,
);

export const PencilIcon = icon(
  'PencilIcon',
  <path d="M4 20l1-4.2L15.3 5.5a2.26 2.26 0 0 1 3.2 3.2L8.2 19 4 20ZM13.2 7.6l3.2 3.2" />,
);

export const TrashIcon = icon(
  'TrashIcon',
  <path d="M4.5 7h15M9.5 7V5.3c0-.7.5-1.3 1.2-1.3h2.6c.7 0 1.2.6 1.2 1.3V7M6.5 7l.9 12.1c.1.8.7 1.4 1.5 1.4h6.2c.8 0 1.4-.6 1.5-1.4L17.5 7M10.25 11v5.5M13.75 11v5.5" />,
);

export const FolderIcon = icon(
  'FolderIcon',
  <path d="M3.5 7.5C3.5 6.7 4.2 6 5 6h4.2c.5 0 .9.2 1.2.5l1.5 1.7H19c.8 0 1.5.7 1.5 1.5V18c0 .8-.7 1.5-1.5 1.5H5c-.8 0-1.5-.7-1.5-1.5V7.5Z" />,
);

export const HashIcon = icon('HashIcon', <path d="M5 9h14M5 15h14M10.5 4.5l-2 15M15.5 4.5l-2 15" />);

export const MicrophoneIcon = icon(
  'MicrophoneIcon',
  <>
    <rect x="9" y="3" width="6" height="11" rx="3" />
    <path d="M5.5 11.5a6.5 6.5 0 0 0 13 0M12 18v3" />
  </>,
);

export const BackIcon = icon('BackIcon', <path d="M19.5 12h-15M10.5 6l-6 6 6 6" />);

export const ImageIcon = icon(
  'ImageIcon',
  <>
    <rect x="3.5" y="4.5" width="17" height="15" rx="2.5" />
    <circle cx="9" cy="10" r="1.6" />
    <path d="M3.5 17.5l4.8-4.3c.4-.4 1-.4 1.4 0l3 2.8 2.4-2c.4-.3.9-.3 1.3 0l4.1 3.5" />
  </>,
);

export const RotateClockwiseIcon = icon(
  'RotateClockwiseIcon',
  <path d="M20 12a8 8 0 1 1-2.34-5.66L20 8.5M20 4v4.5h-4.5" />,
);

export const RotateCounterClockwiseIcon = icon(
  'RotateCounterClockwiseIcon',
  <path d="M4 12a8 8 0 1 0 2.34-5.66L4 8.5M4 4v4.5h4.5" />,
);
