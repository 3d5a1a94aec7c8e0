/** Shared printing and measuring of the import benches. */

export function figure(name: string, value: number, unit: string, note = ''): void {
  console.log(`${name.padEnd(48)} ${value.toFixed(unit === 'MB' ? 1 : 2).padStart(10)} ${unit}${note ? `  ${note}` : ''}`);
}

export function ratio(name: string, ours: number, base: number): void {
  console.log(`${`ratio ${name}`.padEnd(48)} ${(ours / base).toFixed(3).padStart(10)} x`);
}

export async function timed<T>(run: () => T | Promise<T>): Promise<[T, number]> {
  const start = performance.now();
  const value = await run();
  return [value, performance.now() - start];
}

/** Resident memory now, in MB. */
export function rssMb(): number {
  return process.memoryUsage().rss / 1e6;
}

/** The process's highest resident memory so far, in MB. */
export function peakRssMb(): number {
  return (process.resourceUsage().maxRSS * 1024) / 1e6;
}

/** Keeps the highest resident memory seen at the calls of `sample`. */
export class MemorySampler {
  peak = rssMb();
  sample(): void {
    const now = rssMb();
    if (now > this.peak) this.peak = now;
  }
}
