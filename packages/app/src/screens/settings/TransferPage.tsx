/** The transfer page: the import screen's entry, the current note in each format, and everything as zip. */
import { useEffect, useRef, useState } from 'react';
import { Button, ProgressBar } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import type { AppState } from '../../state/app-state';
import { ScreenSection } from '../../shell';

type NoteFormat = 'md' | 'html' | 'docx' | 'pdf';

/** The note the export buttons are for: the one of the route "note", else the one opened last. */
export function currentNoteOf(state: Pick<AppState, 'route' | 'lastOpened' | 'notes'>): string | null {
  const path = state.route.name === 'note' ? state.route.id : (state.lastOpened[0] ?? null);
  return path !== null && state.notes.some((note) => note.path === path) ? path : null;
}

export function TransferPage() {
  const controller = useApp();
  const state = useAppState();
  const strings = useStrings();
  const texts = strings.settings.transfer;
  // One flag for every export: a second one cannot start while one runs.
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState<number | null>(null);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const note = currentNoteOf(state);
  const formats: NoteFormat[] = controller.host.pdf === null ? ['md', 'html', 'docx'] : ['md', 'html', 'docx', 'pdf'];

  const run = (work: () => Promise<void>) => {
    setBusy(true);
    void work()
      .catch(() => undefined)
      .finally(() => {
        if (!live.current) return;
        setBusy(false);
        setProgress(null);
      });
  };
  const exportAll = () =>
    run(() => {
      setProgress(0);
      return controller.exportAll({ onProgress: (fraction) => live.current && setProgress(fraction) });
    });

  return (
    <>
      <section className="pa-stack pa-stack--tight">
        <ScreenSection>{texts.importTitle}</ScreenSection>
        <div>
          <Button variant="secondary" onClick={() => controller.navigate({ name: 'import' })}>
            {texts.importButton}
          </Button>
        </div>
        <p className="pa-muted pa-hint">{strings.importer.neverOverwrites}</p>
      </section>
      <section className="pa-stack pa-stack--tight">
        <ScreenSection>{texts.exportTitle}</ScreenSection>
        {note !== null && (
          <div className="pa-settings__buttons" role="group" aria-label={texts.exportNote}>
            {formats.map((format) => (
              <Button
                key={format}
                variant="secondary"
                size="compact"
                disabled={busy}
                onClick={() => run(() => controller.exportNoteAs(note, format))}
              >
                {texts.formats[format]}
              </Button>
            ))}
          </div>
        )}
        <div>
          <Button variant="secondary" loading={busy} disabled={busy} onClick={exportAll}>
            {texts.exportAll}
          </Button>
        </div>
        {progress !== null && <ProgressBar value={progress} label={texts.exportAll} />}
      </section>
    </>
  );
}
