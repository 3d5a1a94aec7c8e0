/** The name at a month index 0 to 11; any other index (fractions and non-numbers too) gives "". */
export function monthAt(names: readonly string[], index: number): string {
  return Number.isInteger(index) && index >= 0 && index < names.length ? names[index] : '';
}
