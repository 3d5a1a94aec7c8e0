/** Reading answers of host commands. */
import { HostError } from './bridge';

/** A byte answer (raw, or a JSON array of byte values) as bytes; null stays null. */
export function bytesOrNull(command: string, value: unknown): Uint8Array | null {
  if (value === null || value === undefined) return null;
  if (value instanceof Uint8Array) return value;
  if (Array.isArray(value) && value.every((b) => Number.isInteger(b) && b >= 0 && b <= 255)) {
    return Uint8Array.from(value as number[]);
  }
  throw new HostError(command, `${command}: ответ не содержит байтов`);
}
