import { useId, useState, type ChangeEvent, type ComponentPropsWithRef, type FocusEvent, type ReactNode } from 'react';
import { joinClasses } from './joinClasses';

export interface TextFieldProps
  extends Omit<ComponentPropsWithRef<'input'>, 'className' | 'id' | 'disabled' | 'onChange' | 'onBlur'> {
  label?: ReactNode;
  hint?: ReactNode;
  error?: ReactNode;
  /** Forces the error on or off; without it the error shows once the user has left the field. */
  showError?: boolean;
  leading?: ReactNode;
  trailing?: ReactNode;
  mono?: boolean;
  id?: string;
  disabled?: boolean;
  onChange?: (event: ChangeEvent<HTMLInputElement>) => void;
  onBlur?: (event: FocusEvent<HTMLInputElement>) => void;
  className?: string;
}

export function TextField({
  label,
  hint,
  error,
  showError,
  leading,
  trailing,
  mono = false,
  id,
  disabled = false,
  onChange,
  onBlur,
  className,
  ...rest
}: TextFieldProps) {
  const generated = useId();
  const inputId = id ?? `p-field-${generated}`;
  const [touched, setTouched] = useState(false);

  const hasError = error != null && error !== false && error !== '';
  const errorShown = hasError && (showError === true || (showError === undefined && touched));
  const hasHint = hint != null && hint !== false && hint !== '';
  const errorId = `${inputId}-error`;
  const hintId = `${inputId}-hint`;
  const describedBy = [errorShown && errorId, hasHint && hintId].filter(Boolean).join(' ');

  return (
    <div
      className={joinClasses(
        'p-field',
        mono && 'p-field--mono',
        errorShown && 'p-field--invalid',
        disabled && 'p-field--disabled',
        className,
      )}
    >
      {label != null && (
        <label className="p-field__label" htmlFor={inputId}>
          {label}
        </label>
      )}
      <div className="p-field__control">
        {leading != null && <span className="p-field__affix">{leading}</span>}
        <input
          {...rest}
          id={inputId}
          className="p-field__input"
          disabled={disabled}
          aria-invalid={errorShown ? 'true' : undefined}
          {...(describedBy ? { 'aria-describedby': describedBy } : null)}
          onChange={(event) => {
            setTouched(false);
            onChange?.(event);
          }}
          onBlur={(event) => {
            setTouched(true);
            onBlur?.(event);
          }}
        />
        {trailing != null && <span className="p-field__affix">{trailing}</span>}
      </div>
      {errorShown ? (
        <div className="p-field__message" role="alert" id={errorId}>
          {error}
        </div>
      ) : (
        hasHint && (
          <div className="p-field__hint" id={hintId}>
            {hint}
          </div>
        )
      )}
    </div>
  );
}
