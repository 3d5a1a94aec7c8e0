/**
 * The note editor screen: the title field above the Markdown editor, the note's tags and backlinks,
 * the status line and the header. The title and the body are edited apart and joined again for
 * every save.
 */
import { FormatPanel, FormatPanelDock, NoteEditor, setImageWidthInText, type NoteEditorHandle } from '@pernoka/editor';
import { Badge, Button, LockIcon, useTheme } from '@pernoka/ui';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type DragEvent, type KeyboardEvent } from 'react';
import { setActiveEditor } from '../../app/active-editor';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { useLayout } from '../../app/layout';
import { applyTitle, countWords, extractTags, markdownLinkTarget, splitFrontmatter } from '../../model';
import { EditorSkeleton, EmptyScreenState } from '../../shell/placeholders';
import type { CropRect } from '../../notes';
import { isEncryptedNotePath, noteStemOf } from '../../vault';
import { NoteLinkLookup } from '../../search';
import { crumbOf, imageWidthIn, isWebAddress, noteCandidates, tagCandidates, typographyOf, typographyVariables } from './editor-data';
import { EditorHeader } from './EditorHeader';
import { linkOpening } from './link-targets';
import { Backlinks } from './Backlinks';
import { noteEditorSlots as slots, type AttachmentKind } from './slots';
import { StatusLine } from './StatusLine';
import { ImageViewer } from '../viewer/ImageViewer';
import { useNoteAttachments } from './useNoteAttachments';
import { useNoteOpening } from './useNoteOpening';
import { useNoteSaving } from './useNoteSaving';
import { useWikiFiles } from './useWikiFiles';

const ACCEPTED: Record<AttachmentKind, string> = { image: 'image/*', audio: 'audio/*', file: '*/*' };

const holdsFiles = (event: DragEvent) => Array.from(event.dataTransfer?.types ?? []).includes('Files');

export function NoteEditorScreen({ path }: { path: string }) {
  const controller = useApp();
  const state = useAppState();
  const strings = useStrings();
  const { editor: prefs, setEditor } = useTheme();
  const layout = useLayout();
  const narrow = layout === 'mobile' || layout === 'compact';
  const note = useNoteOpening(controller, path, strings.notes.untitled);
  const editorRef = useRef<NoteEditorHandle | null>(null);
  const titleField = useRef<HTMLInputElement>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const current = useRef({ title: note.title, body: note.body });
  current.current.title = note.title;
  current.current.body = note.body;
  const saving = useNoteSaving(controller, path, current, editorRef, note);
  const files = useNoteAttachments(controller, path, strings, editorRef);
  const wikiFiles = useWikiFiles(controller, path);
  const [sheetOpen, setSheetOpen] = useState(false);
  const [dragging, setDragging] = useState(false);
  const [kind, setKind] = useState<AttachmentKind>('image');
  // The editor's view for the formatting panel: the editor makes it while mounting, after its handle exists.
  const [panelView, setPanelView] = useState<NoteEditorHandle['view']>(null);
  useLayoutEffect(() => setPanelView(editorRef.current?.view ?? null));

  const encrypted = isEncryptedNotePath(path);
  const unlocked = controller.unlockedNote(path);
  // The whole note as it would be saved, for what is derived from it. The editor hands its text over
  // when typing rests, so what follows from it (tags, word count) costs no keystroke of a long note.
  const text = useMemo(() => applyTitle(note.title, note.body), [note.title, note.body]);
  const blank = note.title.trim() === '' && !/\S/.test(note.body);
  const entry = state.notes.find((candidate) => candidate.path === path);
  // A new note is read as missing until its first words are written; its list entry stands in then.
  const record = note.record ?? entry ?? null;
  // Which note a link of the text opens, by the names the vault's link index knows.
  const links = useMemo(() => new NoteLinkLookup(state.notes), [state.notes]);
  const store = controller.vaultRef;
  const backlinks = useMemo(() => (store && entry ? store.index.backlinks(entry.id) : []), [store, entry]);
  const tags = useMemo(() => (encrypted ? [] : extractTags(text)), [encrypted, text]);
  const words = useMemo(() => countWords(splitFrontmatter(text).body), [text]);
  const typography = useMemo(() => typographyOf(prefs), [prefs]);
  const columnStyle = useMemo(() => typographyVariables(typography), [typography]);
  const focus = state.focusMode;

  const registerEditor = useCallback(
    (handle: NoteEditorHandle | null) => {
      editorRef.current = handle;
      setActiveEditor(handle ? { get view() { return handle.view; }, save: saving.flush } : null);
    },
    [saving.flush],
  );
  useEffect(() => () => setActiveEditor(null), []);

  // A new, empty note starts in its title field.
  const loaded = !note.loading && !note.failed;
  useEffect(() => {
    if (loaded && current.current.title === '' && current.current.body.trim() === '') titleField.current?.focus();
  }, [loaded]);

  const back = () => {
    saving.flush();
    controller.back();
  };

  const header = !focus && (
    <EditorHeader
      crumb={crumbOf(path)}
      onBack={back}
      {...(unlocked ? { onLock: () => controller.lockNote(path) } : {})}
      {...((narrow ? slots.noteSheet : slots.noteInfoPanel) && record
        ? { onInfo: () => (narrow ? setSheetOpen(true) : controller.toggleInfo()) }
        : {})}
      {...(slots.noteSheet && record ? { onMore: () => setSheetOpen(true) } : {})}
    />
  );

  if (encrypted && !unlocked && !note.loading && !note.failed) {
    const title = entry?.title ?? noteStemOf(path);
    const Locked = slots.lockedNoteView;
    return (
      <div className="pa-editor">
        <div className="pa-editor__host">
          {header}
          <div className="pa-editor__surface" onDragOver={(e) => holdsFiles(e) && e.preventDefault()}>
            {Locked ? (
              <Locked path={path} title={title} onUnlocked={note.takeText} />
            ) : (
              <EmptyScreenState icon={<LockIcon size={24} />} title={title} description={strings.crypto.lockedTitle} />
            )}
          </div>
        </div>
        {slots.noteSheet && record && (
          <slots.noteSheet record={record} backlinks={backlinks} open={sheetOpen} onClose={() => setSheetOpen(false)} withInfo={narrow} />
        )}
      </div>
    );
  }

  if (note.failed) {
    return (
      <div className="pa-editor">
        <div className="pa-editor__host">
          {header}
          <div className="pa-editor__surface pa-editor__surface--empty">
            <EmptyScreenState
              title={strings.errors.fileCorrupted}
              action={
                <Button variant="secondary" onClick={note.retry}>
                  {strings.actions.retry}
                </Button>
              }
            />
          </div>
        </div>
      </div>
    );
  }

  if (note.loading || controller.screenState('note', blank) === 'loading') {
    return (
      <div className="pa-editor">
        <div className="pa-editor__host">
          {header}
          <div className="pa-editor__surface">
            <EditorSkeleton />
          </div>
        </div>
      </div>
    );
  }

  const onTitleKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter' || (event.key === 'Tab' && !event.shiftKey)) {
      event.preventDefault();
      editorRef.current?.focusStart();
    }
  };

  const onDrop = (event: DragEvent) => {
    if (!holdsFiles(event)) return;
    event.preventDefault();
    setDragging(false);
    void files.drop(Array.from(event.dataTransfer.files));
  };

  const openPicker = (next: AttachmentKind) => {
    setKind(next);
    if (fileInput.current) {
      fileInput.current.accept = ACCEPTED[next];
      fileInput.current.click();
    }
  };

  const Chip = slots.autoLockChip;
  const Info = slots.noteInfoPanel;
  const Sheet = slots.noteSheet;
  const viewer = files.viewer;
  const localViewer = viewer !== null && !isWebAddress(viewer.alt);
  const width = localViewer ? imageWidthIn(note.body, viewer.alt) : undefined;
  const shownRecord = record ? { ...record, body: text } : null;

  return (
    <div className="pa-editor">
      <div className="pa-editor__row">
        <div className="pa-editor__host">
          {header}
          <div
            className={`pa-editor__surface${dragging ? ' pa-editor__surface--drop' : ''}`}
            onDragOver={(event) => {
              if (!holdsFiles(event)) return;
              event.preventDefault();
              setDragging(true);
            }}
            onDragLeave={() => setDragging(false)}
            onDrop={onDrop}
          >
            <div className="pa-editor__column" style={columnStyle}>
              {state.firstRun && (
                <div className="pa-editor__chips">
                  <Badge tone="success">{strings.onboarding.step3.chip}</Badge>
                </div>
              )}
              {Chip && unlocked && <Chip lockAt={unlocked.lockAt} />}
              {tags.length > 0 && !focus && (
                <div className="pa-editor__tags">
                  {tags.map((tag) => (
                    <button key={tag} type="button" className="pa-chip pa-editor__tag" onClick={() => controller.openTag(tag)}>
                      <span className="pa-tag__hash">#</span>
                      {tag}
                    </button>
                  ))}
                </div>
              )}
              {!focus && (
                <input
                  ref={titleField}
                  className="pa-editor__title"
                  type="text"
                  spellCheck={false}
                  placeholder={strings.note.titlePlaceholder}
                  aria-label={strings.note.titlePlaceholder}
                  value={note.title || note.fallback}
                  onChange={(event) => {
                    note.clearFallback();
                    note.setTitle(event.target.value);
                    current.current.title = event.target.value;
                    if (encrypted) controller.touchLock(path);
                    saving.titleEdited();
                  }}
                  onKeyDown={onTitleKey}
                  onBlur={saving.saveTitle}
                />
              )}
              <NoteEditor
                ref={registerEditor}
                className="pa-editor__editor"
                value={note.body}
                typography={typography}
                moveDoneToBottom={prefs.moveDone}
                focusMode={focus}
                typewriterScroll={prefs.typewriter}
                onFocusModeChange={(on) => controller.toggleFocusMode(on)}
                spellCheck={prefs.spellcheck}
                mode={prefs.mode}
                rawMode={prefs.mode === 'pro' && state.rawMode}
                onChange={(body) => {
                  note.setBody(body);
                  current.current.body = body;
                }}
                onEdit={encrypted ? () => controller.touchLock(path) : undefined}
                onSave={saving.saveBody}
                onBackspaceAtStart={() => {
                  if (current.current.title !== '') return false;
                  titleField.current?.focus();
                  return true;
                }}
                onPasteImage={async (file) => {
                  const stored = await controller.attachImage(file, path);
                  return stored ? markdownLinkTarget(stored.path) : null;
                }}
                resolveAttachment={(target) => (links.markdownTarget(path, target) ? null : files.resolve(target))}
                attachmentsVersion={files.version + wikiFiles.version}
                attachmentSize={files.size}
                onOpenAttachment={(target) => {
                  const linked = links.markdownTarget(path, target);
                  if (linked) controller.openNote(linked.path);
                  else void files.open(target);
                }}
                wikiExists={(title) => links.wikiTarget(title) !== undefined || wikiFiles.find(title) !== null}
                tags={(prefix) => tagCandidates(state.tags, prefix)}
                notes={(query) => noteCandidates(state.notes, query, path)}
                onOpenWikiLink={(title) => {
                  const target = links.wikiTarget(title);
                  const file = target ? null : wikiFiles.find(title);
                  if (target) controller.openNote(target.path);
                  else if (file) void files.open(file);
                }}
                onCreateNote={(title) => void controller.createNote(undefined, title)}
                onOpenTag={(tag) => controller.openTag(tag)}
              />
              {backlinks.length > 0 && !focus && <Backlinks notes={backlinks} />}
            </div>
          </div>
          <input
            ref={fileInput}
            type="file"
            hidden
            tabIndex={-1}
            accept={ACCEPTED[kind]}
            onChange={(event) => {
              const file = event.target.files?.[0];
              event.target.value = '';
              if (file) void files.attach(file);
            }}
          />
          {!focus && (
            <FormatPanelDock
              placement={prefs.panelPlacement}
              spot={prefs.panelSpot}
              mobile={narrow}
              onMove={(panelSpot) => setEditor({ panelSpot })}
              gripLabel={strings.settings.editor.panelMove}
            >
              <FormatPanel
                view={panelView}
                bulletMarker={prefs.listMarker}
                onUndoable={(message, undo) => controller.toast({ message, actionLabel: strings.actions.undo, onAction: undo })}
                onAttach={openPicker}
                linkOpens={(url) => linkOpening(url).kind !== 'refused'}
              />
            </FormatPanelDock>
          )}
          {!focus && <StatusLine updatedAt={entry?.updatedAt ?? note.record?.updatedAt ?? null} words={words} />}
        </div>
        {Info && state.infoOpen && !narrow && shownRecord && (
          <aside className="pa-info">
            <Info record={shownRecord} backlinks={backlinks} />
          </aside>
        )}
      </div>
      {Sheet && shownRecord && (
        <Sheet record={shownRecord} backlinks={backlinks} open={sheetOpen} onClose={() => setSheetOpen(false)} withInfo={narrow} />
      )}
      {viewer && (
        <ImageViewer
          src={viewer.src}
          alt={viewer.alt}
          onClose={() => files.setViewer(null)}
          {...(localViewer
            ? {
                ...(width !== undefined ? { width } : {}),
                onWidth: (next: number | null) => {
                  const view = editorRef.current?.view;
                  if (view) setImageWidthInText(view, viewer.alt, next);
                },
                onCrop: async (rect: CropRect) => (await files.crop(viewer.alt, rect)) !== null,
              }
            : {})}
        />
      )}
    </div>
  );
}
