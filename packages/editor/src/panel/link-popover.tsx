/** The link popover: the link's text and address, written as a Markdown link in place of the selection or the link being edited. */
import type { EditorView } from '@codemirror/view';
import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import type { EditorStrings } from '../strings';
import { linkAtCursor, linkChange } from './link';

export interface PopoverProps {
  texts: EditorStrings['panel'];
  view: EditorView;
  /** Closes the popover; with `focus`, the editor gets the focus back. */
  close(focus: boolean): void;
}

/** A popover's closing row: cancel, and insert as its main action. */
export function PopoverActions({ texts, cancel, insert }: { texts: EditorStrings['panel']; cancel(): void; insert(): void }) {
  return (
    <div className="pp-panel__actions">
      <button type="button" className="pp-panel__action" onClick={cancel}>
        {texts.cancel}
      </button>
      <button type="button" className="pp-panel__action pp-panel__action--primary" onClick={insert}>
        {texts.insert}
      </button>
    </div>
  );
}

export function LinkPopover({ texts, view, close, linkOpens }: PopoverProps & { linkOpens(url: string): boolean }) {
  const [target] = useState(() => linkAtCursor(view.state));
  const [text, setText] = useState(target.text);
  const [url, setUrl] = useState(target.url);
  const textField = useRef<HTMLInputElement>(null);
  const urlField = useRef<HTMLInputElement>(null);

  useLayoutEffect(() => {
    const field = target.editing ? urlField.current : textField.current;
    field?.focus({ preventScroll: true });
    if (target.editing) field?.select();
  }, [target]);

  const apply = () => {
    view.dispatch(linkChange(target, text, url));
    close(true);
  };
  const onKey = (event: KeyboardEvent) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    apply();
  };
  const address = url.trim();
  const wontOpen = address !== '' && !linkOpens(address);

  return (
    <div role="dialog" aria-label={texts.link} className="pp-panel__menu pp-panel__menu--link" onMouseDown={(event) => event.stopPropagation()}>
      <label className="pp-panel__field">
        <span>{texts.linkText}</span>
        <input ref={textField} id="pp-link-text" className="pp-panel__input" type="text" value={text} onChange={(e) => setText(e.target.value)} onKeyDown={onKey} />
      </label>
      <label className="pp-panel__field">
        <span>{texts.linkUrl}</span>
        <input
          ref={urlField}
          id="pp-link-url"
          className="pp-panel__input"
          type="text"
          inputMode="url"
          spellCheck={false}
          value={url}
          aria-describedby={wontOpen ? 'pp-link-note' : undefined}
          onChange={(e) => setUrl(e.target.value)}
          onKeyDown={onKey}
        />
      </label>
      {wontOpen && (
        <p id="pp-link-note" className="pp-panel__note pp-panel__note--warn" role="status">
          {texts.linkWontOpen}
        </p>
      )}
      <PopoverActions texts={texts} cancel={() => close(true)} insert={apply} />
    </div>
  );
}
