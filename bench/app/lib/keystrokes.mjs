// Keystroke figures of the editor benches: percentiles of the samples, printed beside a baseline's.

/** The sample at quantile `q` (nearest rank). */
export function percentile(samples, q) {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

/**
 * A printer of p50 and p95 per label, with the ratios to a baseline's figures when one is given.
 * A report with fewer than 90% of `keys` samples prints why and counts as not measured.
 */
export function keystrokeReporter(keys, width) {
  let complete = true;
  return {
    report(label, samples, baseline) {
      if (samples.length < keys * 0.9) {
        complete = false;
        console.log(`  ${label}: only ${samples.length} of ${keys} keystrokes measured`);
        return null;
      }
      const p50 = percentile(samples, 0.5);
      const p95 = percentile(samples, 0.95);
      const ratio = baseline ? p95 / baseline.p95 : null;
      const ratios = baseline ? `   ratio to plain p50 ${(p50 / baseline.p50).toFixed(2)}x p95 ${ratio.toFixed(2)}x` : '';
      console.log(`  ${label.padEnd(width)} p50 ${p50.toFixed(2).padStart(7)} ms   p95 ${p95.toFixed(2).padStart(7)} ms${ratios}`);
      return { p50, p95, ratio };
    },
    measured: () => complete,
  };
}
