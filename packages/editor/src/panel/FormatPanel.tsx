/**
 * The formatting panel: three rounded groups of buttons acting on an editor view, showing the
 * cursor's context as highlighted buttons and checked menu items, with the menus and popovers of
 * the panel in a floating layer. It holds no note data and writes nothing but editor transactions.
 */
import type { Placement } from '@floating-ui/dom';
import type { Command, EditorView } from '@codemirror/view';
import { Fragment, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { insertTable } from '../commands/insert';
import { defaultEditorStrings, type EditorStrings } from '../strings';
import { cursorContext } from './context';
import { EmojiPicker } from './emoji-picker';
import { FormulaEditor } from './formula-editor';
import { Icon, type IconName } from './icons';
import { caretReference, PopoverLayer, type LayerReference } from './layer';
import { editorLinkOpens } from './link';
import { LinkPopover } from './link-popover';
import { AttachMenu, HeadingMenu, ListMenu, panelCommands, StyleMenu, WeightMenu, type MenuActions } from './menus';
import { MenuButton, PanelButton } from './buttons';
import { mountPanelStyles } from './styles';
import { TableEditor } from './table-editor';
import { onView, watchView } from './view-watch';

export type AttachKind = 'image' | 'file' | 'audio';
export type PanelPopover = 'style' | 'heading' | 'weight' | 'list' | 'table' | 'link' | 'attach' | 'formula' | 'emoji';

export interface FormatPanelProps {
  view: EditorView | null;
  strings?: EditorStrings;
  onAttach?(kind: AttachKind): void;
  onUndoable?(message: string, undo: () => void): void;
  /** The marker the bullet-list item inserts. */
  bulletMarker?: string;
  /** Whether the app opens a link to this address; the link popover says so when it does not. */
  linkOpens?(url: string): boolean;
}

type Anchor = 'style' | 'weight' | 'list' | 'table' | 'link' | 'attach' | 'formula' | 'emoji';

/** The button each popover hangs from. */
const anchorOf: Record<PanelPopover, Anchor> = {
  style: 'style',
  heading: 'style',
  weight: 'weight',
  list: 'list',
  table: 'table',
  link: 'link',
  attach: 'attach',
  formula: 'formula',
  emoji: 'emoji',
};

/** Popovers placed at the caret rather than at their button. */
const atCaret = new Set<PanelPopover>(['table', 'link', 'formula']);

interface Open {
  kind: PanelPopover;
  reference: LayerReference;
}

export function FormatPanel({ view, strings = defaultEditorStrings, onAttach, onUndoable, bulletMarker = '-', linkOpens = editorLinkOpens }: FormatPanelProps) {
  const texts = strings.panel;
  const [redraws, setRedraws] = useState(0);
  const [open, setOpen] = useState<Open | null>(null);
  const [emojiTab, setEmojiTab] = useState(0);
  const root = useRef<HTMLDivElement>(null);
  const buttons = useRef<Partial<Record<Anchor, HTMLButtonElement | null>>>({});

  useLayoutEffect(() => mountPanelStyles(root.current?.ownerDocument ?? document), []);
  useEffect(() => (view ? watchView(view, () => setRedraws((n) => n + 1)) : undefined), [view]);

  // The context is read once per redraw: a document or selection change raises the counter.
  const context = useMemo(() => cursorContext(view?.state ?? null), [view, redraws]);

  const closeAndFocus = (focus: boolean) => {
    setOpen(null);
    if (focus) view?.focus();
  };

  // While a popover is open: Escape anywhere closes it and focuses the editor; a press outside the panel and its layers closes it.
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      setOpen(null);
      view?.focus();
    };
    const onPointer = (event: globalThis.PointerEvent) => {
      const target = event.target;
      if (target instanceof Node && (root.current?.contains(target) || (target instanceof Element && target.closest('.pp-panel__layer')))) return;
      setOpen(null);
    };
    document.addEventListener('keydown', onKey, true);
    document.addEventListener('pointerdown', onPointer, true);
    return () => {
      document.removeEventListener('keydown', onKey, true);
      document.removeEventListener('pointerdown', onPointer, true);
    };
  }, [open, view]);

  const run = (command: Command) => {
    if (!view) return;
    command(view);
    setOpen(null);
    view.focus();
  };

  const toggle = (kind: PanelPopover) => {
    if (!view) return;
    if (open && (open.kind === kind || (kind === 'style' && open.kind === 'heading'))) {
      setOpen(null);
      return;
    }
    const button = buttons.current[anchorOf[kind]];
    let reference: LayerReference | null = null;
    if (atCaret.has(kind)) reference = caretReference(view.coordsAtPos(view.state.selection.main.head));
    reference ??= button ?? null;
    if (reference) setOpen({ kind, reference });
  };

  const actions: MenuActions = {
    run,
    switchTo: (menu) => setOpen((current) => (current ? { ...current, kind: menu } : current)),
  };

  const expanded = (anchor: Anchor) => open !== null && anchorOf[open.kind] === anchor;
  const marks = context.marks;
  const selected = context.selection;

  const menuButton = (anchor: Anchor, label: string, icon: IconName, active: boolean, press: () => void, longPress?: () => void) => (
    <span className="pp-panel__anchor">
      <MenuButton
        label={label}
        active={active}
        expanded={expanded(anchor)}
        onPress={press}
        {...(longPress ? { onLongPress: longPress } : {})}
        buttonRef={(element) => void (buttons.current[anchor] = element)}
      >
        <Icon name={icon} />
      </MenuButton>
    </span>
  );

  const group2: [string, ReactNode][] = selected
    ? (['bold', 'italic', 'underline', 'strike'] as const).map((mark) => [
        mark,
        <PanelButton label={texts.weights[mark]} active={marks[mark]} onPress={() => run(panelCommands[mark])}>
          <Icon name={mark} />
        </PanelButton>,
      ])
    : [
        ['style', menuButton('style', texts.blockStyle, 'blockStyle', expanded('style'), () => toggle('style'))],
        ['weight', menuButton('weight', texts.weight, 'bold', marks.bold || expanded('weight'), () => run(panelCommands.bold), () => toggle('weight'))],
        ['list', menuButton('list', texts.lists, 'list', expanded('list'), () => toggle('list'))],
        [
          'table',
          menuButton('table', context.table ? texts.tableEdit : texts.table, 'table', expanded('table'), () =>
            context.table ? toggle('table') : run(onView(insertTable)),
          ),
        ],
      ];
  group2.push(['link', menuButton('link', texts.link, 'link', expanded('link'), () => toggle('link'))]);
  if (onAttach) group2.push(['attach', menuButton('attach', texts.attachment, 'attachment', expanded('attach'), () => toggle('attach'))]);
  group2.push(['formula', menuButton('formula', texts.formula, 'formula', expanded('formula'), () => toggle('formula'))]);

  const popover = (): ReactNode => {
    if (!open || !view) return null;
    const placement: Placement = open.kind === 'emoji' ? 'bottom-end' : 'bottom-start';
    let body: ReactNode = null;
    switch (open.kind) {
      case 'style':
        body = <StyleMenu texts={texts} context={context} actions={actions} />;
        break;
      case 'heading':
        body = <HeadingMenu texts={texts} context={context} actions={actions} bodySize={parseFloat(getComputedStyle(view.contentDOM).fontSize) || 16} />;
        break;
      case 'weight':
        body = <WeightMenu texts={texts} context={context} actions={actions} />;
        break;
      case 'list':
        body = <ListMenu texts={texts} context={context} actions={actions} bulletMarker={bulletMarker} />;
        break;
      case 'attach':
        body = onAttach ? (
          <AttachMenu
            texts={texts}
            attach={(kind) => {
              setOpen(null);
              onAttach(kind);
            }}
          />
        ) : null;
        break;
      case 'table':
        body = <TableEditor texts={texts} view={view} close={closeAndFocus} {...(onUndoable ? { onUndoable } : {})} />;
        break;
      case 'link':
        body = <LinkPopover texts={texts} view={view} close={closeAndFocus} linkOpens={linkOpens} />;
        break;
      case 'formula':
        body = <FormulaEditor texts={texts} view={view} close={closeAndFocus} />;
        break;
      case 'emoji':
        body = <EmojiPicker texts={texts} view={view} close={closeAndFocus} tab={emojiTab} onTab={setEmojiTab} />;
        break;
    }
    return (
      <PopoverLayer key={open.kind === 'heading' ? 'style' : open.kind} reference={open.reference} placement={placement}>
        {body}
      </PopoverLayer>
    );
  };

  return (
    <div ref={root} role="toolbar" aria-label={texts.label} className="pp-panel">
      <div className="pp-panel__pill">
        <PanelButton label={texts.undo} active={false} onPress={() => run(panelCommands.undo)}>
          <Icon name="undo" />
        </PanelButton>
        <PanelButton label={texts.redo} active={false} onPress={() => run(panelCommands.redo)}>
          <Icon name="redo" />
        </PanelButton>
      </div>
      <div className="pp-panel__pill">
        {group2.map(([key, button], i) => (
          <Fragment key={key}>
            {i > 0 && <span className="pp-panel__divider" aria-hidden="true" />}
            {button}
          </Fragment>
        ))}
      </div>
      <div className="pp-panel__pill">
        {menuButton('emoji', texts.emoji, 'emoji', expanded('emoji'), () => toggle('emoji'))}
      </div>
      {popover()}
    </div>
  );
}
