// A tiny test registry for functional tests: `test(name, fn)`, run in order by run.mjs.
export const tests = [];
export function test(name, fn) {
  tests.push({ name, fn });
}
export function assert(condition, message) {
  if (!condition) throw new Error(message ?? 'assertion failed');
}
export function assertEqual(actual, expected, message) {
  const a = JSON.stringify(actual),
    e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${message ?? 'not equal'}: got ${a}, want ${e}`);
}
