import { useId, type ComponentPropsWithRef, type ReactNode } from 'react';
import { joinClasses } from './joinClasses';

type NativeCheck = Omit<ComponentPropsWithRef<'input'>, 'type' | 'className' | 'id' | 'disabled' | 'role'>;

interface ToggleBase extends NativeCheck {
  label?: ReactNode;
  disabled?: boolean;
  id?: string;
  className?: string;
}

export type SwitchProps = ToggleBase;

/** An on/off switch: a check box with the switch role behind a drawn track. */
export function Switch({ label, disabled = false, id, className, ...rest }: SwitchProps) {
  const generated = useId();
  return (
    <label className={joinClasses('p-switch', disabled && 'p-switch--disabled', className)}>
      <input
        {...rest}
        type="checkbox"
        role="switch"
        id={id ?? `p-switch-${generated}`}
        className="p-switch__input p-visually-hidden"
        disabled={disabled}
      />
      <span className="p-switch__track" aria-hidden="true">
        <span className="p-switch__thumb" aria-hidden="true" />
      </span>
      {label != null && <span className="p-switch__label">{label}</span>}
    </label>
  );
}

export interface CheckboxProps extends ToggleBase {
  /** Strike the text through while checked (a done item). */
  strikeWhenChecked?: boolean;
}

export function Checkbox({ label, strikeWhenChecked = false, disabled = false, id, className, ...rest }: CheckboxProps) {
  const generated = useId();
  return (
    <label
      className={joinClasses('p-check', strikeWhenChecked && 'p-check--strike', disabled && 'p-check--disabled', className)}
    >
      <input
        {...rest}
        type="checkbox"
        id={id ?? `p-check-${generated}`}
        className="p-check__input p-visually-hidden"
        disabled={disabled}
      />
      <span className="p-check__box" aria-hidden="true">
        <svg className="p-check__mark" viewBox="0 0 18 18" aria-hidden="true" focusable="false">
          <path d="M4 9.3 7.3 12.6 14 5.6" />
        </svg>
      </span>
      <span className="p-check__label">{label}</span>
    </label>
  );
}

export type RadioProps = ToggleBase;

/** One radio button; buttons given the same name form a group. */
export function Radio({ label, disabled = false, id, className, ...rest }: RadioProps) {
  const generated = useId();
  return (
    <label className={joinClasses('p-radio', disabled && 'p-radio--disabled', className)}>
      <input
        {...rest}
        type="radio"
        id={id ?? `p-radio-${generated}`}
        className="p-radio__input p-visually-hidden"
        disabled={disabled}
      />
      <span className="p-radio__dot" aria-hidden="true" />
      <span className="p-radio__label">{label}</span>
    </label>
  );
}
