/** The result of the orphan search: the count, and that encrypted notes were not searched when the vault holds any. */
import { useAppSelector, useStrings } from '../../app/hooks';

export function OrphanCount({ count }: { count: number | null }) {
  const strings = useStrings();
  const encrypted = useAppSelector((state) => state.notes.some((note) => note.encrypted));
  if (count === null) return null;
  const texts = strings.settings.storage;
  return (
    <>
      <p className="pa-muted" data-testid="orphan-count">
        {texts.orphansFound(count)}
      </p>
      {encrypted && <p className="pa-muted pa-hint">{texts.orphansEncrypted}</p>}
    </>
  );
}
