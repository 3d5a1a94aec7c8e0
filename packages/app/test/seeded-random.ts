/** The one seeded generator of the random tests, shared with the other packages' tests. */
export { seededRandom } from '../../../tests/lib/seeded-random.mjs';
