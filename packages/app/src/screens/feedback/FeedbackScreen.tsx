/**
 * The feedback form: the kind of problem, the user's words, an optional reply address, every
 * diagnostic fact that would go with the report (each can be switched off), an optional screenshot,
 * and what became of the report once sent.
 */
import { useEffect, useRef, useState, type ChangeEvent } from 'react';
import { BackIcon, Button, CheckIcon, Checkbox, IconButton, InlineNote, Radio, Spinner, Switch, TextField } from '@pernoka/ui';
import { useApp, useStrings } from '../../app/hooks';
import type { FeedbackResult } from '../../controller/seams';
import {
  DIAGNOSTIC_KEYS,
  FEEDBACK_ENTRIES,
  FEEDBACK_KINDS,
  type DiagnosticKey,
  type FeedbackConsent,
  type FeedbackDiagnostics,
  type FeedbackEntry,
  type FeedbackKind,
  type FeedbackSubmission,
} from '../../feedback';
import type { UiStrings } from '../../i18n';
import { ScreenHeader, useEscapeBack } from '../../shell/ScreenHeader';
import { ScreenSection } from '../../shell/placeholders';
import { screenshotDataUrl } from './screenshot';

type FeedbackGroup = UiStrings['feedback'];
type Stage = 'form' | 'sending' | FeedbackResult;

function entryOf(entry: string): FeedbackEntry {
  return (FEEDBACK_ENTRIES as readonly string[]).includes(entry) ? (entry as FeedbackEntry) : 'menu';
}

/** The value shown beside a diagnostic fact. */
export function factValue(texts: FeedbackGroup, key: DiagnosticKey, diagnostics: FeedbackDiagnostics): string {
  switch (key) {
    case 'notes':
      return texts.notesBuckets[diagnostics.notes] ?? String(diagnostics.notes);
    case 'encryption':
      return diagnostics.encryption ? texts.on : texts.off;
    case 'errorCodes':
      return diagnostics.errorCodes.length > 0 ? diagnostics.errorCodes.join(', ') : texts.none;
    default:
      return String(diagnostics[key]);
  }
}

function DoneView({ stage, texts }: { stage: FeedbackResult; texts: FeedbackGroup }) {
  const controller = useApp();
  const strings = useStrings();
  const title = stage === 'sent' ? texts.sentTitle : stage === 'queued' ? texts.queuedTitle : texts.refusedTitle;
  const hint = stage === 'sent' ? texts.sentHint : stage === 'queued' ? texts.queuedHint : texts.refusedHint;
  return (
    <div className="pa-editor">
      <div className="pa-header">
        <IconButton tone="ghost" icon={<BackIcon size={20} />} label={strings.app.back} onClick={() => controller.back()} />
      </div>
      <div className="pa-scroll">
        <div className="pa-page pa-stack pa-feedback__done" data-stage={stage}>
          {stage !== 'refused' && <CheckIcon size={32} />}
          <h2 className="pa-h2">{title}</h2>
          <p className="pa-muted">{hint}</p>
          <Button variant="primary" onClick={() => controller.back()}>
            {texts.done}
          </Button>
        </div>
      </div>
    </div>
  );
}

export function FeedbackScreen({ entry: routeEntry, context }: { entry: string; context?: Record<string, unknown> }) {
  const controller = useApp();
  const strings = useStrings();
  const texts = strings.feedback;
  const entry = entryOf(routeEntry);
  const [kind, setKind] = useState<FeedbackKind>('broken');
  const [text, setText] = useState('');
  const [contact, setContact] = useState('');
  const [consent, setConsent] = useState<FeedbackConsent>({});
  const [screenshot, setScreenshot] = useState<string | null>(null);
  const [attach, setAttach] = useState(false);
  const [stage, setStage] = useState<Stage>('form');
  const [tried, setTried] = useState(false);
  const [diagnostics, setDiagnostics] = useState<FeedbackDiagnostics | null>(null);
  const mounted = useRef(true);
  useEscapeBack();

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (diagnostics !== null) return;
    let live = true;
    void controller
      .feedbackDiagnostics()
      .then((facts) => {
        if (live && facts !== null) setDiagnostics(facts);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [controller, diagnostics]);

  const send = async () => {
    setTried(true);
    const trimmed = text.trim();
    if (trimmed === '') return;
    setStage('sending');
    const submission: FeedbackSubmission = { kind, text: trimmed, entry };
    const address = contact.trim();
    if (address !== '') submission.contact = address;
    if (attach && screenshot !== null) submission.screenshot = screenshot;
    if (context !== undefined) submission.context = context;
    const result = await controller.submitFeedback(submission, consent).catch((): FeedbackResult => 'queued');
    if (mounted.current) setStage(result);
  };

  const pick = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (file === undefined) return;
    try {
      const url = await screenshotDataUrl(file);
      if (mounted.current) setScreenshot(url);
    } catch {
      if (!mounted.current) return;
      setScreenshot(null);
      controller.toast({ message: texts.screenshotFailed });
    }
  };

  if (stage === 'sent' || stage === 'queued' || stage === 'refused') return <DoneView stage={stage} texts={texts} />;

  const sending = stage === 'sending';
  const empty = tried && text.trim() === '';
  return (
    <div className="pa-editor">
      <ScreenHeader title={texts.title} />
      <div className="pa-scroll">
        <div className="pa-page pa-stack">
          <p className="pa-muted">{texts.intro}</p>

          <ScreenSection>{texts.kindLabel}</ScreenSection>
          <div className="pa-feedback__kinds" role="radiogroup" aria-label={texts.kindLabel}>
            {FEEDBACK_KINDS.map((option) => (
              <Radio
                key={option}
                name="feedback-kind"
                value={option}
                checked={kind === option}
                onChange={() => setKind(option)}
                label={
                  <span className="pa-feedback__kind">
                    <span className="pa-feedback__kind-name">{texts.kinds[option]}</span>
                    <span className="pa-feedback__kind-hint">{texts.kinds[`${option}Hint`]}</span>
                  </span>
                }
              />
            ))}
          </div>

          <ScreenSection>{texts.textLabel}</ScreenSection>
          <textarea
            className="pa-feedback__text"
            rows={6}
            placeholder={texts.textPlaceholder}
            aria-label={texts.textLabel}
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
          {empty && <p className="pa-feedback__error">{texts.textRequired}</p>}

          <TextField
            type="email"
            label={texts.contactLabel}
            hint={texts.contactHint}
            value={contact}
            onChange={(event) => setContact(event.target.value)}
          />

          <ScreenSection>{texts.diagnosticsTitle}</ScreenSection>
          <p className="pa-muted">{texts.diagnosticsHint}</p>
          {diagnostics !== null && (
            <div className="pa-feedback__diagnostics">
              {DIAGNOSTIC_KEYS.map((key) => (
                <div key={key} className="pa-feedback__item">
                  <Checkbox
                    label={texts.diagnostics[key]}
                    checked={consent[key] !== false}
                    onChange={(event) => setConsent((known) => ({ ...known, [key]: event.target.checked }))}
                  />
                  <span className="pa-feedback__value">{factValue(texts, key, diagnostics)}</span>
                </div>
              ))}
            </div>
          )}

          <ScreenSection>{texts.screenshotLabel}</ScreenSection>
          <InlineNote tone="warning">{texts.screenshotWarning}</InlineNote>
          <Switch
            label={texts.screenshotLabel}
            checked={attach}
            onChange={(event) => {
              setAttach(event.target.checked);
              if (!event.target.checked) setScreenshot(null);
            }}
          />
          {attach && (
            <div className="pa-feedback__shot">
              {screenshot === null ? (
                <label className="pa-feedback__pick">
                  <input type="file" accept="image/*" onChange={(event) => void pick(event)} />
                  <span>{texts.screenshotPick}</span>
                </label>
              ) : (
                <>
                  <img className="pa-feedback__preview" src={screenshot} alt={texts.screenshotAttached} />
                  <Button variant="text" onClick={() => setScreenshot(null)}>
                    {texts.screenshotRemove}
                  </Button>
                </>
              )}
            </div>
          )}

          <div className="pa-feedback__submit">
            <Button variant="primary" disabled={sending} onClick={() => void send()}>
              {sending ? (
                <>
                  <Spinner size={16} /> {texts.sending}
                </>
              ) : (
                texts.submit
              )}
            </Button>
          </div>
        </div>
      </div>
    </div>
  );
}
