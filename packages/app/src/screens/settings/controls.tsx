/** The pieces the settings pages are made of: a captioned segmented control and a switch row. */
import type { ReactNode } from 'react';
import { SegmentedControl, Switch } from '@pernoka/ui';
import { ScreenSection } from '../../shell';

export interface SettingChoiceProps<T extends string> {
  caption: string;
  options: readonly { value: T; label: ReactNode }[];
  value: T;
  onChange: (value: T) => void;
  hint?: string;
}

/** A caption, a segmented control named by it, and an optional hint under it. */
export function SettingChoice<T extends string>({ caption, options, value, onChange, hint }: SettingChoiceProps<T>) {
  return (
    <section className="pa-stack pa-stack--tight">
      <ScreenSection>{caption}</ScreenSection>
      <SegmentedControl
        label={caption}
        options={options.map((option) => ({ value: option.value, label: option.label }))}
        value={value}
        onChange={(chosen) => {
          const option = options.find((o) => o.value === chosen);
          if (option) onChange(option.value);
        }}
      />
      {hint !== undefined && <p className="pa-muted">{hint}</p>}
    </section>
  );
}

/** A labelled switch in a field row. */
export function SettingSwitch({ label, checked, onChange }: { label: string; checked: boolean; onChange: (on: boolean) => void }) {
  return (
    <div className="pa-field-row">
      <Switch label={label} checked={checked} onChange={(event) => onChange(event.currentTarget.checked)} />
    </div>
  );
}

/** Calls an operation whose failure the controller reports itself. */
export function quietly(work: Promise<unknown>): void {
  void work.catch(() => undefined);
}
