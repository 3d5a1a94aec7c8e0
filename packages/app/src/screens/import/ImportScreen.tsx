/**
 * The import wizard: where the notes come from, the files or folder, what was found and where it
 * goes, then the run with its progress and a cancel, and the outcome with what was skipped. The
 * run itself belongs to the controller's import slice: leaving the screen does not stop it, and a
 * run still going when the screen is entered again is shown instead of a new wizard.
 */
import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { Button, InlineNote, ProgressBar, joinClasses } from '@pernoka/ui';
import { useApp, useStrings } from '../../app/hooks';
import type { AppController } from '../../controller';
import { importSources, type ImportBundle, type ImportRunner, type ImportRunState, type ImportSource, type PickedFiles } from '../../import';
import { ScreenSection } from '../../shell/placeholders';
import { ScreenHeader, useEscapeBack } from '../../shell/ScreenHeader';
import { chooseFolder } from '../onboarding/folder-step';
import { pickedFiles, type PickedFile } from './chosen-files';
import { readHostFolder, withLeftOut, type LeftOut } from './host-folder';

type Step = 0 | 1 | 2 | 3;

const noRuns = () => () => undefined;

/** The runner's current run, drawn again after each of its changes. */
function useImportRun(runner: ImportRunner | null): ImportRunState | null {
  return useSyncExternalStore(runner?.subscribe ?? noRuns, () => runner?.current() ?? null);
}

/**
 * With no vault open (the wizard reached from onboarding), its folder is asked for first; answers
 * whether a vault is open now, and whether it was opened here (opening one leads to the notes list).
 */
async function vaultReady(controller: AppController): Promise<{ open: boolean; opened: boolean }> {
  if (controller.vault !== null) return { open: true, opened: false };
  await chooseFolder(controller);
  return { open: controller.vault !== null, opened: true };
}

function StepBars({ step, label }: { step: Step; label: string }) {
  return (
    <div className="pa-progress-steps" role="img" aria-label={label}>
      {[0, 1, 2, 3].map((bar) => (
        <span key={bar} className={joinClasses('pa-progress-steps__bar', bar <= step && 'pa-progress-steps__bar--active')} />
      ))}
    </div>
  );
}

export function ImportScreen() {
  const controller = useApp();
  const strings = useStrings();
  const texts = strings.importer;
  const runner = controller.importRunner();
  const run = useImportRun(runner);
  const [step, setStep] = useState<Step>(() => (runner?.running() ? 3 : 0));
  const [source, setSource] = useState<ImportSource>('obsidian');
  const [preview, setPreview] = useState<ImportBundle | null>(null);
  const [target, setTarget] = useState('');
  const [busy, setBusy] = useState(false);
  // The run this screen shows: the one it started, or the one that was going when it was entered.
  const [runId, setRunId] = useState<number | null>(() => (runner?.running() ? (runner.current()?.id ?? null) : null));
  const fileInput = useRef<HTMLInputElement>(null);
  useEscapeBack();
  const folderInput = useRef<HTMLInputElement>(null);

  useEffect(() => {
    // Directory selection has no React property.
    folderInput.current?.setAttribute('webkitdirectory', '');
  }, [step]);

  const shown = run !== null && run.id === runId ? run : null;

  /** Builds the preview of what `pick` chose; a failure is said in a toast and keeps this step. */
  const previewOf = async (pick: () => Promise<(LeftOut & { files: PickedFiles }) | null>) => {
    if (runner === null || busy) return;
    setBusy(true);
    try {
      const chosen = await pick();
      if (chosen === null) return;
      setPreview(withLeftOut(await runner.preview(source, chosen.files), chosen));
      setStep(2);
    } catch (error) {
      controller.toast({ message: error instanceof Error ? error.message : String(error) });
    } finally {
      setBusy(false);
    }
  };

  const choose = (files: FileList | null) => {
    if (files === null || files.length === 0) return;
    return previewOf(async () => ({ files: pickedFiles(Array.from(files as ArrayLike<PickedFile>)), warnings: [], skips: [] }));
  };

  // The desktop web view does not honour the directory input: there the host's own folder dialog
  // picks the folder and the host reads it; elsewhere the input serves.
  const platform = controller.host.platform;
  const pickFolder = () => {
    if (platform.pickImportFolder === undefined) {
      folderInput.current?.click();
      return;
    }
    void previewOf(async () => {
      const folder = (await platform.pickImportFolder?.()) ?? null;
      return folder === null ? null : readHostFolder(folder, strings.errors);
    });
  };

  const start = async () => {
    if (runner === null || preview === null || busy) return;
    setBusy(true);
    try {
      const vault = await vaultReady(controller);
      if (!vault.open) return;
      const id = runner.start(preview, target);
      if (id === null) return;
      // The vault just opened has shown the notes list: the wizard comes back with its run.
      if (vault.opened) controller.navigate({ name: 'import' });
      setRunId(id);
      setStep(3);
      // The run holds what it writes as long as it needs it; the screen lets go of the files now.
      setPreview(null);
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="pa-screen pa-import">
      <ScreenHeader title={texts.title} />
      <div className="pa-page pa-stack">
        <StepBars step={step} label={texts.steps[step]} />
        {step === 0 && (
          <>
            <ScreenSection>{texts.steps[0]}</ScreenSection>
            {importSources.map((key) => (
              <button
                key={key}
                type="button"
                className={joinClasses('pa-card', key === source && 'pa-card--selected')}
                aria-pressed={key === source}
                onClick={() => setSource(key)}
              >
                <span className="pa-card__title">{texts.sources[key]}</span>
              </button>
            ))}
            <Button fullWidth onClick={() => setStep(1)}>
              {strings.app.continue}
            </Button>
          </>
        )}
        {step === 1 && (
          <>
            <ScreenSection>{texts.steps[1]}</ScreenSection>
            <input
              ref={fileInput}
              className="p-visually-hidden"
              type="file"
              multiple
              aria-label={texts.pick}
              aria-hidden="true"
              tabIndex={-1}
              onChange={(event) => void choose(event.currentTarget.files)}
            />
            <input
              ref={folderInput}
              className="p-visually-hidden"
              type="file"
              multiple
              aria-label={texts.pickFolder}
              aria-hidden="true"
              tabIndex={-1}
              onChange={(event) => void choose(event.currentTarget.files)}
            />
            <Button fullWidth loading={busy} onClick={pickFolder}>
              {texts.pickFolder}
            </Button>
            <Button fullWidth variant="secondary" disabled={busy} onClick={() => fileInput.current?.click()}>
              {texts.pick}
            </Button>
            <p className="pa-muted pa-hint">{texts.pickHint}</p>
            <InlineNote>{texts.neverOverwrites}</InlineNote>
          </>
        )}
        {step === 2 && preview !== null && (
          <>
            <ScreenSection>{texts.steps[2]}</ScreenSection>
            <p className="pa-muted">{texts.preview(preview.notes.length, preview.assets.length, preview.folders)}</p>
            <label className="pa-field-row">
              <span className="pa-muted">{texts.target}</span>
              <input
                className="pa-info__path"
                type="text"
                value={target}
                placeholder={texts.targetRoot}
                onChange={(event) => setTarget(event.currentTarget.value)}
              />
            </label>
            {controller.vault === null && <InlineNote>{texts.needsVault}</InlineNote>}
            <Button fullWidth loading={busy} onClick={() => void start()}>
              {texts.start}
            </Button>
          </>
        )}
        {step === 3 && (
          <>
            <ScreenSection>{texts.steps[3]}</ScreenSection>
            {shown !== null && shown.result === null && shown.failure === null && (
              <>
                <ProgressBar value={shown.total === 0 ? 1 : shown.done / shown.total} label={texts.running} />
                <p className="pa-muted" aria-live="polite">
                  {`${texts.running} · ${texts.progress(shown.done, shown.total)}`}
                </p>
                <Button variant="secondary" disabled={shown.cancelling} onClick={() => runner?.cancel()}>
                  {texts.cancel}
                </Button>
              </>
            )}
            {shown?.failure != null && <InlineNote tone="danger">{shown.failure}</InlineNote>}
            {shown?.result != null && (
              <>
                <p className="pa-muted">
                  {shown.result.skipped > 0 ? strings.errors.importPartial(shown.result.imported, shown.result.skipped) : texts.done(shown.result.imported)}
                </p>
                {shown.result.warnings.length > 0 && (
                  <details className="pa-import__skipped">
                    <summary className="pa-muted">{texts.showSkipped}</summary>
                    {shown.result.warnings.map((warning, i) => (
                      <p key={i} className="pa-tertiary-mono">
                        {warning}
                      </p>
                    ))}
                  </details>
                )}
              </>
            )}
            {(shown === null || shown.result !== null || shown.failure !== null) && (
              <Button fullWidth onClick={() => controller.navigate({ name: 'list' })}>
                {strings.app.done}
              </Button>
            )}
          </>
        )}
      </div>
    </div>
  );
}
