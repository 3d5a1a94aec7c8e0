/** The search screen: the box, the filter chips, recent queries and notes, and the hits of the last search. */
import { useMemo, useState } from 'react';
import { Button, ChipRow, ClockIcon, FilterChip, SearchField } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { shortDate } from '../../format';
import { parseQuery, type SearchHit } from '../../search';
import { EmptyScreenState, ScreenSection } from '../../shell/placeholders';
import { highlightFragment } from './highlight';
import { CONTENT_CHIPS, chipActive, filterDescriptions, toggleChip, type Chip } from './query-chips';
import { useEscapeBack } from '../../shell/ScreenHeader';

const TAG_CHIPS = 6;

function HitRow({ hit, onOpen }: { hit: SearchHit; onOpen: () => void }) {
  const strings = useStrings();
  const { note } = hit;
  return (
    <div className="pa-row-shell">
      <button type="button" className="pa-row" onClick={onOpen}>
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
}

export function SearchScreen() {
  const controller = useApp();
  const state = useAppState();
  const strings = useStrings();
  useEscapeBack();
  const { search } = strings;
  const [autoFocus, setAutoFocus] = useState(true);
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

  let content;
  if (query.trim() === '') {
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
  } else if (controller.screenState('search', results.length === 0) === 'empty') {
    const described = filterDescriptions(parsed, strings);
    content = (
      <EmptyScreenState
        title={strings.empty.search}
        {...(described.length > 0 ? { description: `${search.emptyHintPrefix} ${described.join(', ')}` } : {})}
      />
    );
  } else {
    content = results.map((hit) => (
      <HitRow
        key={hit.note.path}
        hit={hit}
        onOpen={() => {
          controller.rememberQuery(query);
          controller.openNote(hit.note.path);
        }}
      />
    ));
  }

  return (
    <div className="pa-bottom__host">
      <div className="pa-search__head">
        <SearchField
          label={search.title}
          placeholder={search.placeholder}
          value={query}
          clearLabel={strings.app.close}
          onClear={() => controller.setQuery('')}
          autoFocus={autoFocus}
          onFocus={() => setAutoFocus(false)}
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
      <div className="pa-scroll">{content}</div>
    </div>
  );
}
