/** The saved versions of one note, how the chosen one differs from the note now, and restoring it. */
import { useEffect, useMemo, useState } from 'react';
import { BackIcon, Button, DiffView, IconButton, joinClasses } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { shortDate } from '../../format';
import type { NoteVersion } from '../../notes';
import { EmptyScreenState } from '../../shell/placeholders';
import { MergeIcon } from '../../shell/icons';
import { diffCounters, diffLines } from './diff-lines';
import { useEscapeBack } from '../../shell/ScreenHeader';

interface Loaded {
  path: string;
  current: string;
  versions: NoteVersion[];
}

export function VersionsScreen({ noteId }: { noteId: string }) {
  const controller = useApp();
  const { booting } = useAppState();
  const strings = useStrings();
  useEscapeBack();
  const { versions: texts } = strings;
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [chosen, setChosen] = useState<string | null>(null);
  const store = booting ? null : controller.vaultRef;

  useEffect(() => {
    if (store === null) return undefined;
    let live = true;
    void (async () => {
      const current = (await store.read(noteId).catch(() => null))?.body ?? '';
      const record = store.metaOf(noteId);
      const versions = record ? await controller.versionsFor(record.id).catch(() => []) : [];
      if (!live) return;
      setLoaded({ path: noteId, current, versions });
      setChosen(versions[0]?.id ?? null);
    })();
    return () => {
      live = false;
    };
  }, [controller, store, noteId]);

  const versions = loaded?.path === noteId ? loaded.versions : [];
  const version = versions.find((candidate) => candidate.id === chosen) ?? null;
  const lines = useMemo(() => (version && loaded ? diffLines(version.body, loaded.current) : []), [version, loaded]);
  const { added, removed } = diffCounters(lines);

  return (
    <div className="pa-editor">
      <div className="pa-header">
        <IconButton tone="ghost" icon={<BackIcon size={20} />} label={strings.app.back} onClick={() => controller.back()} />
        <h1 className="pa-h1 pa-h1--mobile pa-header__title">{texts.title}</h1>
        <span className="pa-tertiary-mono">{texts.counters(added, removed)}</span>
      </div>
      {versions.length === 0 ? (
        <EmptyScreenState title={texts.empty} />
      ) : (
        <div className="pa-versions">
          <div className="pa-versions__list" role="listbox" aria-label={texts.listLabel}>
            {versions.map((item) => (
              <button
                key={item.id}
                type="button"
                role="option"
                aria-selected={item.id === chosen}
                className={joinClasses('pa-versions__item', item.id === chosen && 'pa-versions__item--active')}
                onClick={() => setChosen(item.id)}
              >
                <span className="pa-row-between">
                  <span>{shortDate(item.takenAt)}</span>
                  {item.merged && <MergeIcon size={15} role="img" aria-hidden={false} aria-label={texts.merged} />}
                </span>
                <span className="pa-tertiary-mono">{texts.source(item.source)}</span>
              </button>
            ))}
          </div>
          <div className="pa-scroll">
            <div className="pa-page">
              <DiffView lines={lines} label={texts.title} />
              <div style={{ marginBlockStart: 16 }}>
                <Button
                  variant="primary"
                  disabled={version === null}
                  onClick={() => version && void controller.restoreVersion(noteId, version.body).catch(() => undefined)}
                >
                  {texts.restore}
                </Button>
              </div>
            </div>
          </div>
        </div>
      )}
    </div>
  );
}
