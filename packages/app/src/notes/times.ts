/** Modification times of note files as last seen, with a lookup that ignores letter case. */
import { pathKey } from './naming';

export class PathTimes {
  private readonly times = new Map<string, number>();
  private readonly folded = new Map<string, number>();

  get size(): number {
    return this.times.size;
  }

  get(path: string): number | undefined {
    return this.times.get(path);
  }

  has(path: string): boolean {
    return this.times.has(path);
  }

  /** Some path that differs at most in letter case is known. */
  hasFolded(path: string): boolean {
    return this.folded.has(pathKey(path));
  }

  set(path: string, mtime: number): void {
    if (!this.times.has(path)) {
      const key = pathKey(path);
      this.folded.set(key, (this.folded.get(key) ?? 0) + 1);
    }
    this.times.set(path, mtime);
  }

  delete(path: string): void {
    if (!this.times.delete(path)) return;
    const key = pathKey(path);
    const count = (this.folded.get(key) ?? 1) - 1;
    if (count <= 0) this.folded.delete(key);
    else this.folded.set(key, count);
  }

  clear(): void {
    this.times.clear();
    this.folded.clear();
  }

  keys(): IterableIterator<string> {
    return this.times.keys();
  }

  toObject(): Record<string, number> {
    return Object.fromEntries(this.times);
  }

  /** Replaces the contents with the numeric entries of an object. */
  load(value: Record<string, unknown>): void {
    this.clear();
    for (const [path, mtime] of Object.entries(value)) if (typeof mtime === 'number') this.set(path, mtime);
  }
}
