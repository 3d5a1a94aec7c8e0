/** The editor screen's own line icons, on the kit's 24-unit grid. */
import { Icon, type KitIconProps } from '@pernoka/ui';

export const CodeBracketsIcon = (props: KitIconProps) => (
  <Icon {...props}>
    <path d="M8.5 7 3.5 12l5 5M15.5 7l5 5-5 5" />
  </Icon>
);

export const EyeIcon = (props: KitIconProps) => (
  <Icon {...props}>
    <path d="M2.5 12s3.5-6.5 9.5-6.5 9.5 6.5 9.5 6.5-3.5 6.5-9.5 6.5S2.5 12 2.5 12z" />
    <circle cx="12" cy="12" r="2.75" />
  </Icon>
);
