/** The header of the archive and the trash: a back button and the screen's title. */
import { BackIcon, IconButton } from '@pernoka/ui';
import { useApp, useStrings } from '../../app/hooks';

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
