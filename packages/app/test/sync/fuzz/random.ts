/** The fuzzer's draws, all from the project's one seeded generator, so a seed replays a whole run. */
import { seededRandom } from '../../seeded-random';

export type PRNG = () => number;

export const create = (seed: number): PRNG => seededRandom(seed);

/** A whole number from `min` to `max`, both included. */
export const int32 = (rng: PRNG, min: number, max: number): number => min + Math.floor(rng() * (max - min + 1));

export const real53 = (rng: PRNG): number => rng();

export const bool = (rng: PRNG): boolean => rng() < 0.5;

export const oneOf = <T>(rng: PRNG, items: readonly T[]): T => items[int32(rng, 0, items.length - 1)];
