#!/usr/bin/env bash
# Runs every test layer (host unit and functional tests, page unit tests, browser tests) and ends
# with each runner's summary line. Fails when any layer failed.
set -uo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
mkdir -p test-results
status=0

echo "== host: ctest"
(cd "$build" && ctest --output-on-failure -j"$(nproc)") 2>&1 | tee test-results/ctest.log
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1

echo "== page: vitest"
node -r ./scripts/node-compat.cjs node_modules/vitest/vitest.mjs run --reporter=default --reporter=json --outputFile.json=test-results/vitest.json 2>&1 | tee test-results/vitest.log
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1

echo "== browser: playwright (page against the fake host, UI kit screenshots)"
: > test-results/e2e.log
if [ -f tests/e2e/page/run.mjs ]; then
  node tests/e2e/page/run.mjs 2>&1 | tee -a test-results/e2e.log
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
fi
for t in tests/e2e/*.test.mjs; do
  [ -f "$t" ] || continue
  node --test --test-reporter=spec "$t" 2>&1 | tee test-results/e2e-node.log | tee -a test-results/e2e.log
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  # node's runner ends with "ℹ pass N" / "ℹ fail N": fold them into the plain line.
  p=$(grep -E '^. pass [0-9]+' test-results/e2e-node.log | tail -1 | grep -oE '[0-9]+$')
  f=$(grep -E '^. fail [0-9]+' test-results/e2e-node.log | tail -1 | grep -oE '[0-9]+$')
  echo "${p:-0} passed, ${f:-1} failed" >> test-results/e2e.log
done

echo "== summary"
grep -E 'tests passed|tests failed out of' test-results/ctest.log | tail -1
node -e 'const r=require("./test-results/vitest.json");console.log(`vitest: ${r.numPassedTests} passed, ${r.numFailedTests} failed`)' 2>/dev/null ||
  echo "vitest: 0 passed, 1 failed"
awk '/^[0-9]+ passed, [0-9]+ failed$/ { p += $1; f += $3 } END { printf "playwright: %d passed, %d failed\n", p, f }' test-results/e2e.log
exit $status
