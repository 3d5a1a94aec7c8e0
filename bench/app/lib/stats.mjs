// Summaries and the printed lines of a benchmark: a figure, the baseline's figure, their ratio.

export function median(values) {
  return quantile(values, 0.5);
}

// The q-quantile by linear interpolation between the closest ranks.
export function quantile(values, q) {
  const sorted = values.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const at = (sorted.length - 1) * q;
  const low = Math.floor(at);
  const high = Math.ceil(at);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - low);
}

export function mean(values) {
  const finite = values.filter((v) => Number.isFinite(v));
  return finite.length ? finite.reduce((a, b) => a + b, 0) / finite.length : NaN;
}

const fixed = (v, unit) => {
  if (!Number.isFinite(v)) return 'n/a';
  const digits = Math.abs(v) >= 100 ? 0 : Math.abs(v) >= 10 ? 1 : 2;
  return `${v.toFixed(digits)} ${unit}`;
};

// One line: "<label>  pernoka <v>  chromium <b>  ratio <r>×  (<goal>)".
export function line(label, value, baseline, unit, goal = '') {
  const ratio = Number.isFinite(value) && Number.isFinite(baseline) && baseline > 0 ? value / baseline : NaN;
  const parts = [
    label.padEnd(38),
    `pernoka ${fixed(value, unit)}`.padEnd(20),
    `chromium ${fixed(baseline, unit)}`.padEnd(21),
    `ratio ${Number.isFinite(ratio) ? ratio.toFixed(2) + '×' : 'n/a'}`.padEnd(13),
  ];
  if (goal) parts.push(`goal ${goal}`);
  return parts.join('').trimEnd();
}

// A figure without a baseline.
export function single(label, value, unit, note = '') {
  return `${label.padEnd(38)}pernoka ${fixed(value, unit)}${note ? `  (${note})` : ''}`;
}
