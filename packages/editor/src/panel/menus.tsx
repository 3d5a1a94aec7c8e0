/** The panel's menus: paragraph style, heading level, weight, lists and attachments. */
import { redo, undo } from '@codemirror/commands';
import type { Command } from '@codemirror/view';
import type { CSSProperties, ReactNode } from 'react';
import { toggleBulletListWith } from '../commands/block-markers';
import { toggleInlineCode } from '../commands/inline';
import { insertRule } from '../commands/insert';
import { editorCommands } from '../commands';
import type { EditorStrings } from '../strings';
import { headingScale } from '../theme/tokens';
import { insertDetails, insertQuoteAuthor, toggleCallout, toggleSmall, toggleSubscript, toggleSuperscript } from './commands';
import type { CursorContext } from './context';
import { Glyph, type IconName } from './icons';
import { onView } from './view-watch';

type PanelTexts = EditorStrings['panel'];

const byId = new Map(editorCommands.map((command) => [command.id, command.run]));

/** The command of the editor's command table with this id. */
function tableCommand(id: string): Command {
  const run = byId.get(id);
  if (!run) throw new Error(`no editor command ${id}`);
  return run;
}

/** The commands the panel runs, by what they do; table ids where the editor's table has them. */
export const panelCommands = {
  undo,
  redo,
  bold: tableCommand('format.bold'),
  italic: tableCommand('format.italic'),
  underline: tableCommand('format.underline'),
  strike: tableCommand('format.strike'),
  highlight: tableCommand('format.highlight'),
  mono: onView(toggleInlineCode),
  paragraph: tableCommand('format.paragraph'),
  heading: (level: number): Command => tableCommand(`format.h${level}`),
  quote: tableCommand('format.quote'),
  codeBlock: tableCommand('format.codeBlock'),
  rule: onView(insertRule),
  bullet: (marker: string): Command => onView(toggleBulletListWith(marker)),
  ordered: tableCommand('format.orderedList'),
  task: tableCommand('format.task'),
};

export interface MenuActions {
  run(command: Command): void;
  switchTo(menu: 'style' | 'heading'): void;
  attach?(kind: 'image' | 'file' | 'audio'): void;
}

interface ItemProps {
  label: string;
  glyph?: IconName;
  index?: string;
  hotkey?: string;
  submenu?: boolean;
  back?: boolean;
  checked?: boolean;
  separated?: boolean;
  heading?: number;
  style?: CSSProperties;
  onChoose(): void;
}

function MenuItem({ label, glyph, index, hotkey, submenu, back, checked, separated, heading, style, onChoose }: ItemProps) {
  const classes = ['pp-panel__item'];
  if (separated) classes.push('pp-panel__item--separated');
  if (back) classes.push('pp-panel__item--back');
  if (heading) classes.push(`pp-panel__item--h${heading}`);
  return (
    <button
      type="button"
      role={checked === undefined ? 'menuitem' : 'menuitemcheckbox'}
      {...(checked === undefined ? {} : { 'aria-checked': checked })}
      className={classes.join(' ')}
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        event.preventDefault();
        onChoose();
      }}
      onClick={(event) => event.detail === 0 && onChoose()}
    >
      {back && <span className="pp-panel__chevron">←</span>}
      {index && <span className="pp-panel__index">{index}</span>}
      {glyph && (
        <span className="pp-panel__glyph">
          <Glyph name={glyph} />
        </span>
      )}
      <span className="pp-panel__label" style={style}>
        {label}
      </span>
      {hotkey && <span className="pp-panel__hotkey">{hotkey}</span>}
      {submenu && <span className="pp-panel__chevron">›</span>}
      {checked && <span className="pp-panel__check">✓</span>}
    </button>
  );
}

function Menu({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div role="menu" aria-label={label} className="pp-panel__menu" onMouseDown={(event) => event.stopPropagation()}>
      {children}
    </div>
  );
}

const HEADING = /^h([1-6])$/;

export function StyleMenu({ texts, context, actions }: { texts: PanelTexts; context: CursorContext; actions: MenuActions }) {
  const style = context.blockStyle;
  const s = texts.styles;
  const run = actions.run;
  return (
    <Menu label={texts.blockStyle}>
      <MenuItem label={s.heading} glyph="heading" submenu checked={HEADING.test(style)} onChoose={() => actions.switchTo('heading')} />
      <MenuItem label={s.text} glyph="text" hotkey={texts.hotkeys.text} checked={style === 'text'} onChoose={() => run(panelCommands.paragraph)} />
      <MenuItem label={s.quote} glyph="quote" hotkey={texts.hotkeys.quote} checked={style === 'quote'} onChoose={() => run(panelCommands.quote)} />
      <MenuItem label={s.quoteAuthor} glyph="quote" onChoose={() => run(insertQuoteAuthor)} />
      <MenuItem label={s.callout} glyph="callout" checked={style === 'callout'} onChoose={() => run(toggleCallout)} />
      <MenuItem label={s.code} glyph="code" hotkey={texts.hotkeys.code} checked={style === 'code'} onChoose={() => run(panelCommands.codeBlock)} />
      <MenuItem label={s.small} glyph="small" checked={style === 'small'} onChoose={() => run(toggleSmall)} />
      <MenuItem label={s.divider} separated onChoose={() => run(panelCommands.rule)} />
    </Menu>
  );
}

const SUBSCRIPT_DIGITS = ['₁', '₂', '₃', '₄', '₅', '₆'];

export function HeadingMenu({ texts, context, actions, bodySize }: { texts: PanelTexts; context: CursorContext; actions: MenuActions; bodySize: number }) {
  return (
    <Menu label={texts.styles.heading}>
      <MenuItem label={texts.back} back onChoose={() => actions.switchTo('style')} />
      {headingScale.map((scale, i) => {
        const level = i + 1;
        return (
          <MenuItem
            key={level}
            label={texts.headingLevel(level)}
            index={`H${SUBSCRIPT_DIGITS[i]}`}
            heading={level}
            checked={context.blockStyle === `h${level}`}
            style={{ fontSize: `${(bodySize * scale.size).toFixed(2)}px`, fontWeight: scale.weight, letterSpacing: scale.letterSpacing, lineHeight: scale.lineHeight }}
            onChoose={() => actions.run(panelCommands.heading(level))}
          />
        );
      })}
    </Menu>
  );
}

export function WeightMenu({ texts, context, actions }: { texts: PanelTexts; context: CursorContext; actions: MenuActions }) {
  const w = texts.weights;
  const m = context.marks;
  const run = actions.run;
  return (
    <Menu label={texts.weight}>
      <MenuItem label={w.bold} glyph="bold" hotkey={texts.hotkeys.bold} checked={m.bold} onChoose={() => run(panelCommands.bold)} />
      <MenuItem label={w.italic} glyph="italic" hotkey={texts.hotkeys.italic} checked={m.italic} onChoose={() => run(panelCommands.italic)} />
      <MenuItem label={w.strike} glyph="strike" checked={m.strike} onChoose={() => run(panelCommands.strike)} />
      <MenuItem label={w.highlight} glyph="highlight" checked={m.highlight} onChoose={() => run(panelCommands.highlight)} />
      <MenuItem label={w.mono} glyph="mono" checked={m.code} onChoose={() => run(panelCommands.mono)} />
      <MenuItem label={w.superscript} glyph="superscript" onChoose={() => run(toggleSuperscript)} />
      <MenuItem label={w.subscript} glyph="subscript" onChoose={() => run(toggleSubscript)} />
    </Menu>
  );
}

/** "Без списка": the list of the current kind comes off; other kinds are left as they are. */
const removeList: Record<CursorContext['listKind'], Command | null> = {
  bullet: panelCommands.bullet('-'),
  ordered: panelCommands.ordered,
  task: panelCommands.task,
  details: null,
  none: null,
};

export function ListMenu({ texts, context, actions, bulletMarker }: { texts: PanelTexts; context: CursorContext; actions: MenuActions; bulletMarker: string }) {
  const l = texts.listKinds;
  const kind = context.listKind;
  const run = actions.run;
  return (
    <Menu label={texts.lists}>
      <MenuItem label={l.none} glyph="listNone" checked={kind === 'none'} onChoose={() => run(removeList[kind] ?? (() => false))} />
      <MenuItem label={l.bullet} glyph="listBullet" hotkey={texts.hotkeys.bullet} checked={kind === 'bullet'} onChoose={() => run(panelCommands.bullet(bulletMarker))} />
      <MenuItem label={l.ordered} glyph="listOrdered" hotkey={texts.hotkeys.ordered} checked={kind === 'ordered'} onChoose={() => run(panelCommands.ordered)} />
      <MenuItem label={l.task} glyph="listTask" hotkey={texts.hotkeys.task} checked={kind === 'task'} onChoose={() => run(panelCommands.task)} />
      <MenuItem label={l.details} glyph="listDetails" checked={kind === 'details'} onChoose={() => run(insertDetails)} />
    </Menu>
  );
}

export function AttachMenu({ texts, attach }: { texts: PanelTexts; attach(kind: 'image' | 'file' | 'audio'): void }) {
  const a = texts.attachments;
  return (
    <Menu label={texts.attachment}>
      <MenuItem label={a.image} glyph="image" onChoose={() => attach('image')} />
      <MenuItem label={a.file} glyph="file" onChoose={() => attach('file')} />
      <MenuItem label={a.audio} glyph="audio" onChoose={() => attach('audio')} />
    </Menu>
  );
}
