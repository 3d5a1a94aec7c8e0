/** The search screen: the box, the filter chips, recent queries and notes, and the hits of the last search. */
import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Button, ChipRow, ClockIcon, FilterChip, SearchField } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { shortDate } from '../../format';
import { parseQuery, type SearchHit, type SearchQuery } from '../../search';
import { EmptyScreenState, ScreenSection } from '../../shell/placeholders';
import { highlightFragment } from './highlight';
import { CONTENT_CHIPS, chipActive, filterDescriptions, toggleChip, type Chip } from './query-chips';
import { useEscapeBack } from '../../shell/ScreenHeader';
import { useMeasuredRows } from './useMeasuredRows';

const TAG_CHIPS = 6;
/** A hit row's height before any was measured: the title, one fragment of two lines and the meta line. */
const HIT_ROW_ESTIMATE = 96;

const HitRow = memo(function HitRow({ hit, onOpen }: { hit: SearchHit; onOpen: (path: string) => void }) {
  const strings = useStrings();
  const { note } = hit;
  return (
    <div className="pa-row-shell">
      <button type="button" className="pa-row" onClick={() => onOpen(note.path)}>
        <span className="pa-row__body">
          <span className="pa-row__title">{note.title || strings.app.untitled}</span>
          {hit.encryptedPlaceholder ? (
            <span className="pa-row__snippet pa-row__snippet--muted">{strings.notes.encryptedPlaceholder}</span>
          ) : (
            hit.fragments.map((fragment, i) => (
              <span key={i} className="pa-hit__fragment">
                {highlightFragment(fragment.text, fragment.ranges)}
              </span>
            ))
          )}
          <span className="pa-row__meta">
            {note.path} · {shortDate(note.updatedAt)}
          </span>
        </span>
      </button>
    </div>
  );
});

/**
 * The hits, drawn only around the view as the notes list is: Up and Down move the focus from hit to
 * hit (scrolling a hit not drawn yet into view), and the focused hit stays drawn while the list scrolls.
 */
function HitList({ results, label, onOpen }: { results: readonly SearchHit[]; label: string; onOpen: (path: string) => void }) {
  const keys = useMemo(() => results.map((hit) => hit.note.path), [results]);
  const rows = useMeasuredRows(keys, HIT_ROW_ESTIMATE);
  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    const row = (event.target as HTMLElement).closest<HTMLElement>('[data-row]');
    if (row === null) return;
    event.preventDefault();
    const next = Number(row.dataset.row) + (event.key === 'ArrowDown' ? 1 : -1);
    if (next >= 0 && next < results.length) rows.focusRow(next);
  };
  return (
    <div role="list" aria-label={label} ref={rows.listRef} onKeyDown={onKeyDown} onFocus={rows.onFocus} onBlur={rows.onBlur}>
      {rows.pieces.flatMap(({ index, gap }) => {
        const hit = results[index]!;
        // One flat list of keyed children, so that a row keeps its element (and the focus) as the window moves.
        const row = (
          <div key={hit.note.path} role="listitem" data-row={index}>
            <HitRow hit={hit} onOpen={onOpen} />
          </div>
        );
        return gap > 0 ? [<div key={`gap:${index}`} aria-hidden="true" style={{ blockSize: gap }} />, row] : [row];
      })}
      {rows.after > 0 && <div aria-hidden="true" style={{ blockSize: rows.after }} />}
    </div>
  );
}

/**
 * The box and the filter chips. Drawn again only when the query or the chips change, not when the
 * hits of a search come in.
 */
const SearchHead = memo(function SearchHead({
  query,
  parsed,
  chips,
  autoFocus,
  onFocused,
}: {
  query: string;
  parsed: SearchQuery;
  chips: readonly Chip[];
  autoFocus: boolean;
  onFocused: () => void;
}) {
  const controller = useApp();
  const strings = useStrings();
  const { search } = strings;
  return (
    <>
      <div className="pa-search__head">
        <SearchField
          label={search.title}
          placeholder={search.placeholder}
          value={query}
          clearLabel={strings.app.close}
          onClear={() => controller.setQuery('')}
          autoFocus={autoFocus}
          onFocus={onFocused}
          onChange={(event) => controller.setQuery(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter') controller.rememberQuery(query);
            else if (event.key === 'Escape') {
              event.preventDefault();
              controller.back();
            }
          }}
        />
        <Button variant="text" onClick={() => controller.back()}>
          {strings.app.cancel}
        </Button>
      </div>
      <ChipRow className="pa-search__filters" label={search.filters.tag}>
        {chips.map((chip) => (
          <FilterChip
            key={`${chip.kind}:${chip.value}`}
            active={chipActive(parsed, chip)}
            onClick={() => controller.setQuery(toggleChip(parsed, chip))}
          >
            {chip.kind === 'tag' ? `#${chip.value}` : search.hasChips[chip.value]}
          </FilterChip>
        ))}
      </ChipRow>
    </>
  );
});

export function SearchScreen() {
  const controller = useApp();
  const state = useAppState();
  const strings = useStrings();
  useEscapeBack();
  const { search } = strings;
  const [autoFocus, setAutoFocus] = useState(true);
  const onFocused = useCallback(() => setAutoFocus(false), []);
  const { query, results, tags, recentQueries, lastOpened, notes } = state;
  const parsed = useMemo(() => parseQuery(query), [query]);
  const chips = useMemo<Chip[]>(
    () => [
      ...tags.slice(0, TAG_CHIPS).map((tag): Chip => ({ kind: 'tag', value: tag.tag })),
      ...CONTENT_CHIPS.map((value): Chip => ({ kind: 'has', value })),
    ],
    [tags],
  );
  const opened = useMemo(
    () => lastOpened.map((path) => notes.find((note) => note.path === path)).filter((note) => note !== undefined),
    [lastOpened, notes],
  );

  // The query read when a hit is opened: the rows drawn are not drawn again on every keystroke.
  const queryNow = useRef(query);
  useLayoutEffect(() => {
    queryNow.current = query;
  }, [query]);
  const openHit = useCallback(
    (path: string) => {
      controller.rememberQuery(queryNow.current);
      controller.openNote(path);
    },
    [controller],
  );

  // An empty box has nothing to find, so only a forced state makes it "nothing found".
  const blank = query.trim() === '';
  const screen = controller.screenState('search', !blank && results.length === 0);
  let content;
  if (blank && screen !== 'empty') {
    content = (
      <>
        {recentQueries.length > 0 && <ScreenSection>{search.recent}</ScreenSection>}
        {recentQueries.length > 0 && (
          <div className="pa-nav">
            {recentQueries.map((text) => (
              <button key={text} type="button" className="pa-nav__item" onClick={() => controller.setQuery(text)}>
                <ClockIcon size={15} />
                {text}
              </button>
            ))}
          </div>
        )}
        {opened.length > 0 && <ScreenSection>{search.lastOpened}</ScreenSection>}
        {recentQueries.length === 0 && opened.length === 0 && <p className="pa-search__hint">{search.hint}</p>}
        {opened.length > 0 && (
          <div className="pa-nav">
            {opened.map((note) => (
              <button key={note.path} type="button" className="pa-nav__item" onClick={() => controller.openNote(note.path)}>
                {note.title || strings.app.untitled}
              </button>
            ))}
          </div>
        )}
      </>
    );
  } else if (screen === 'empty') {
    const described = filterDescriptions(parsed, strings);
    content = (
      <EmptyScreenState
        title={strings.empty.search}
        {...(described.length > 0 ? { description: `${search.emptyHintPrefix} ${described.join(', ')}` } : {})}
      />
    );
  } else {
    content = <HitList results={results} label={search.title} onOpen={openHit} />;
  }

  return (
    <div className="pa-bottom__host">
      <SearchHead query={query} parsed={parsed} chips={chips} autoFocus={autoFocus} onFocused={onFocused} />
      <div className="pa-scroll">{content}</div>
    </div>
  );
}
