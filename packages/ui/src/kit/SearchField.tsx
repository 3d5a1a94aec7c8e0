import { useId, type ComponentPropsWithRef } from 'react';
import { CloseIcon, SearchIcon } from './icons';
import { joinClasses } from './joinClasses';

export interface SearchFieldProps extends Omit<ComponentPropsWithRef<'input'>, 'className' | 'id' | 'value' | 'type'> {
  /** Accessible name, rendered as a visually hidden label. */
  label: string;
  value?: string;
  /** Its presence (with a non-empty value) adds the clear button. */
  onClear?: () => void;
  /** Accessible name of the clear button; the label by default. */
  clearLabel?: string;
  id?: string;
  className?: string;
}

export function SearchField({ label, value, onClear, clearLabel, id, className, ...rest }: SearchFieldProps) {
  const generated = useId();
  const inputId = id ?? `p-search-${generated}`;
  const clearable = onClear !== undefined && value !== undefined && value !== '';
  return (
    <div className={joinClasses('p-field', 'p-search', className)}>
      <label className="p-visually-hidden" htmlFor={inputId}>
        {label}
      </label>
      <div className="p-field__control">
        <span className="p-field__affix">
          <SearchIcon size={15} />
        </span>
        <input {...rest} id={inputId} type="search" role="searchbox" className="p-field__input" value={value} />
        {clearable && (
          <button type="button" className="p-search__clear" aria-label={clearLabel ?? label} onClick={onClear}>
            <CloseIcon size={14} />
          </button>
        )}
      </div>
    </div>
  );
}
