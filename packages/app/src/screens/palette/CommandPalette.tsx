/**
 * The command palette: a modal with one field that finds and runs a command, a note, a tag, a folder
 * or a settings section. Mounted once by the shell; open while the state's `paletteOpen` is true.
 */
import { Fragment, useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Modal } from '@pernoka/ui';
import { activeEditor } from '../../app/active-editor';
import { useApp, useAppFields, useAppSelector, useStrings } from '../../app/hooks';
import { useResetOnOpen } from '../../app/reset-on-open';
import type { AppState } from '../../state';
import { commandList, type EditorViewSource, type PaletteItem } from './app-commands';
import { paletteResults, recentCommands, runPaletteItem } from './results';

// Never changed: the lists of a closed palette.
const NO_NOTES: AppState['notes'] = [];
const NO_FOLDERS: AppState['folders'] = [];
const NO_TAGS: AppState['tags'] = [];

const editorView: EditorViewSource = () => (activeEditor()?.view ?? null) as ReturnType<EditorViewSource>;

export function CommandPalette() {
  const controller = useApp();
  const { paletteOpen, route, folder } = useAppFields('paletteOpen', 'route', 'folder');
  // The lists are read only while the palette is open: closed, a save draws nothing here.
  const notes = useAppSelector((state) => (paletteOpen ? state.notes : NO_NOTES));
  const folders = useAppSelector((state) => (paletteOpen ? state.folders : NO_FOLDERS));
  const tags = useAppSelector((state) => (paletteOpen ? state.tags : NO_TAGS));
  const strings = useStrings();
  const texts = strings.palette;
  const [query, setQuery] = useState('');
  const [active, setActive] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const listId = useId();

  useResetOnOpen(paletteOpen, () => {
    setQuery('');
    setActive(0);
  });

  useEffect(() => {
    if (!paletteOpen) return;
    const frame = requestAnimationFrame(() => field.current?.focus());
    return () => cancelAnimationFrame(frame);
  }, [paletteOpen]);

  const commands = useMemo(
    () => commandList({ route, notes, folder }, strings, controller, editorView),
    [route, notes, folder, strings, controller],
  );
  const results = useMemo(
    () =>
      paletteOpen ? paletteResults(query, commands, { notes, folders, tags }, recentCommands.list(), strings, controller) : [],
    [paletteOpen, query, commands, notes, folders, tags, strings, controller],
  );
  const current = Math.min(active, Math.max(0, results.length - 1));

  useEffect(() => {
    // Kept in view as the arrows move it (a document without layout has no scrolling to do).
    const item = list.current?.querySelector<HTMLElement>('.pa-palette__item--active');
    if (item && typeof item.scrollIntoView === 'function') item.scrollIntoView({ block: 'nearest' });
  }, [current, results]);

  const run = (item: PaletteItem) => runPaletteItem(item, commands, recentCommands, controller);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      setActive(Math.min(Math.max(0, current + step), Math.max(0, results.length - 1)));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      const item = results[current];
      if (item) run(item);
    }
  };

  const optionId = (index: number) => `${listId}-${index}`;

  return (
    <Modal open={paletteOpen} onClose={() => controller.togglePalette(false)} label={texts.label} wide className="pa-palette">
      <input
        ref={field}
        className="pa-palette__input"
        type="text"
        role="combobox"
        aria-label={texts.label}
        aria-expanded="true"
        aria-controls={listId}
        aria-activedescendant={results.length > 0 ? optionId(current) : undefined}
        placeholder={texts.placeholder}
        value={query}
        spellCheck={false}
        autoComplete="off"
        onChange={(event) => {
          setQuery(event.target.value);
          setActive(0);
        }}
        onKeyDown={onKeyDown}
      />
      <div ref={list} id={listId} role="listbox" aria-label={texts.label} className="pa-palette__list">
        {results.length === 0 ? (
          <p className="pa-muted">{texts.empty}</p>
        ) : (
          results.map((item, index) => (
            <Fragment key={item.id}>
              {(index === 0 || results[index - 1].group !== item.group) && (
                <div className="pa-section" role="presentation">
                  {item.group}
                </div>
              )}
              <button
                id={optionId(index)}
                type="button"
                role="option"
                tabIndex={-1}
                aria-selected={index === current}
                className={index === current ? 'pa-palette__item pa-palette__item--active' : 'pa-palette__item'}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => run(item)}
              >
                <span>{item.label}</span>
                {item.hotkey !== undefined && <span className="pa-palette__hotkey">{item.hotkey}</span>}
              </button>
            </Fragment>
          ))
        )}
      </div>
      <div className="pa-palette__footer">{texts.footer}</div>
    </Modal>
  );
}
