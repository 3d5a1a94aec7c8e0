#!/usr/bin/env bash
# Runs every test layer (host unit and functional tests, page unit tests, browser tests) and ends
# with each runner's summary line. The host layer runs beside the page layers (its functional
# tests mostly wait on a display); fails when any layer failed.
set -uo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
mkdir -p test-results
rm -f test-results/*.status

run_layer() { # name, command…: output to test-results/<name>.log, exit status to <name>.status
  local name=$1
  shift
  "$@" > "test-results/$name.log" 2>&1
  echo $? > "test-results/$name.status"
}

host_layer() { (cd "$build" && ctest --output-on-failure -j"$(nproc)"); }

vitest_layer() {
  node -r ./scripts/node-compat.cjs node_modules/vitest/vitest.mjs run --reporter=default --reporter=json \
    --outputFile.json=test-results/vitest.json
}

browser_layer() {
  local status=0 t p f
  if [ -f tests/e2e/page/run.mjs ]; then node tests/e2e/page/run.mjs || status=1; fi
  for t in tests/e2e/*.test.mjs; do
    [ -f "$t" ] || continue
    node --test --test-reporter=spec "$t" > test-results/e2e-node.log 2>&1 || status=1
    cat test-results/e2e-node.log
    # node's runner ends with "ℹ pass N" / "ℹ fail N": fold them into the plain line.
    p=$(grep -E '^. pass [0-9]+' test-results/e2e-node.log | tail -1 | grep -oE '[0-9]+$')
    f=$(grep -E '^. fail [0-9]+' test-results/e2e-node.log | tail -1 | grep -oE '[0-9]+$')
    echo "${p:-0} passed, ${f:-1} failed"
  done
  return $status
}

run_layer ctest host_layer &
host_pid=$!
run_layer vitest vitest_layer
run_layer e2e browser_layer
wait "$host_pid"

status=0
for layer in ctest vitest e2e; do
  echo "== $layer"
  cat "test-results/$layer.log"
  [ "$(cat "test-results/$layer.status" 2>/dev/null)" = 0 ] || status=1
done

# A layer can fail with no failed test counted (vitest's errors outside any test, a runner that
# crashed): say why before the summary, so the end of the output tells the whole story.
if [ "$(cat test-results/vitest.status 2>/dev/null)" != 0 ]; then
  echo "== vitest: errors outside tests"
  sed 's/\x1b\[[0-9;]*m//g' test-results/vitest.log | awk '/Unhandled (Error|Rejection)/ { n = 14 } n > 0 { print; n-- }' | head -150
fi

# Name every failed page test here too: a log cut to its end still says which test failed and why.
node -e '
const r = require("./test-results/vitest.json");
for (const file of r.testResults || [])
  for (const t of file.assertionResults || [])
    if (t.status === "failed") {
      console.log(`vitest failed: ${file.name.replace(process.cwd() + "/", "")} > ${t.fullName}`);
      for (const m of (t.failureMessages || []).slice(0, 1))
        console.log("  " + m.replace(/\x1b\[[0-9;]*m/g, "").split("\n").slice(0, 8).join("\n  "));
    }
' 2>/dev/null || true

echo "== summary"
grep -E 'tests passed|tests failed out of' test-results/ctest.log | tail -1
# Errors outside tests count as failures: a run that failed never reads "0 failed".
node -e '
const fs = require("fs");
const r = require("./test-results/vitest.json");
const log = fs.readFileSync("test-results/vitest.log", "utf8").replace(/\x1b\[[0-9;]*m/g, "");
const outside = Number((/Vitest caught (\d+) unhandled error/.exec(log) || [0, 0])[1]);
const failed = r.numFailedTests + outside + (r.numRuntimeErrorTestSuites || 0);
console.log(`vitest: ${r.numPassedTests} passed, ${failed} failed`);
' 2>/dev/null ||
  echo "vitest: 0 passed, 1 failed"
awk '/^[0-9]+ passed, [0-9]+ failed$/ { p += $1; f += $3 } END { printf "playwright: %d passed, %d failed\n", p, f }' test-results/e2e.log
exit $status
