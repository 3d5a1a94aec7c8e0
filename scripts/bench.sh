#!/usr/bin/env bash
# Runs every benchmark of the project and ends with a short summary: the host foundation's
# start-up bench against Chromium (under Xvfb and a D-Bus session), the page benches (vitest,
# bench/**/*.bench.ts), and the host bench executables built in BUILD_DIR/bench/host. Benchmarks
# print their figures and ratios; this fails only when a bench could not measure.
set -uo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
mkdir -p test-results
shopt -s globstar nullglob
summary=()
status=0

# Records one bench's outcome for the summary.
outcome() { # name rc [detail]
  if [ "$2" -eq 0 ]; then summary+=("$1: measured${3:+ — $3}"); else summary+=("$1: could not measure (exit $2)"); status=1; fi
}

echo "== bench: foundation (bench/app/startup.mjs)"
log=test-results/bench-foundation.log
xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- node bench/app/startup.mjs "$build" \
  2> test-results/bench-foundation.err | tee "$log"
rc=${PIPESTATUS[0]}
[ "$rc" -eq 0 ] || tail -n 40 test-results/bench-foundation.err
outcome foundation "$rc" "$(grep -E '^goals:' "$log" | tail -1)"

echo "== bench: vault in the real app (bench/app/vault-open.mjs)"
log=test-results/bench-vault.log
xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- node bench/app/vault-open.mjs "$build" 2>&1 | tee "$log"
outcome vault "${PIPESTATUS[0]}" "$(grep -E '^goals:' "$log" | tail -1)"

echo "== bench: quick note in the real app (bench/app/quick-note.mjs)"
log=test-results/bench-quick-note.log
xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- node bench/app/quick-note.mjs "$build" 2>&1 | tee "$log"
outcome "quick note" "${PIPESTATUS[0]}" "$(grep -E '^goals:' "$log" | tail -1)"

page_benches=(bench/**/*.bench.ts)
if [ ${#page_benches[@]} -gt 0 ]; then
  echo "== bench: page (vitest, ${#page_benches[@]} file(s))"
  node -r ./scripts/node-compat.cjs node_modules/vitest/vitest.mjs run --config bench/vitest.config.ts 2>&1 |
    tee test-results/bench-page.log
  outcome page "${PIPESTATUS[0]}"
fi

echo "== bench: editor keystroke-to-paint (bench/editor-paint.mjs)"
node bench/editor-paint.mjs 2>&1 | tee test-results/bench-editor-paint.log
outcome "editor paint" "${PIPESTATUS[0]}" "$(grep -E '^goals:' test-results/bench-editor-paint.log | tail -1)"

echo "== bench: editor widgets, typing in a 500-row table and among 600 widgets (bench/editor-widgets.mjs)"
node bench/editor-widgets.mjs 2>&1 | tee test-results/bench-editor-widgets.log
outcome "editor widgets" "${PIPESTATUS[0]}" "$(grep -E '^goals:' test-results/bench-editor-widgets.log | tail -1)"

echo "== bench: editor keys at line 20,000 of a 1 MB note (bench/editor-keys.mjs)"
node bench/editor-keys.mjs 2>&1 | tee test-results/bench-editor-keys.log
outcome "editor keys" "${PIPESTATUS[0]}" "$(grep -E '^goals:' test-results/bench-editor-keys.log | tail -1)"

echo "== bench: formatting panel redraw at line 20,000 of a 1 MB note (bench/editor-panel.mjs)"
node bench/editor-panel.mjs 2>&1 | tee test-results/bench-editor-panel.log
outcome "editor panel" "${PIPESTATUS[0]}" "$(grep -E '^goals:' test-results/bench-editor-panel.log | tail -1)"

echo "== bench: editor tools, find, completion and HTML paste on large inputs (bench/editor-tools.mjs)"
node bench/editor-tools.mjs 2>&1 | tee test-results/bench-editor-tools.log
outcome "editor tools" "${PIPESTATUS[0]}" "$(grep -E '^goals:' test-results/bench-editor-tools.log | tail -1)"

echo "== bench: library screens on the 10,000-note corpus (bench/library-screens.mjs)"
node bench/library-screens.mjs 2>&1 | tee test-results/bench-library-screens.log
outcome "library screens" "${PIPESTATUS[0]}" "$(grep -E '^goals:' test-results/bench-library-screens.log | tail -1)"

if [ -f bench/host/CMakeLists.txt ]; then
  host_benches=()
  for exe in "$build"/bench/host/bench_* "$build"/bench/host/*_bench; do
    [ -f "$exe" ] && [ -x "$exe" ] && host_benches+=("$exe")
  done
  if [ ${#host_benches[@]} -eq 0 ]; then
    echo "== bench: host — no executables in $build/bench/host (configure and build $build first)"
    outcome host 1
  fi
  for exe in "${host_benches[@]}"; do
    echo "== bench: host $(basename "$exe")"
    "$exe" 2>&1 | tee "test-results/bench-$(basename "$exe").log"
    outcome "host $(basename "$exe")" "${PIPESTATUS[0]}"
  done
fi

for script in bench/host/*.mjs; do
  echo "== bench: host $(basename "$script") (through the real app)"
  xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- node "$script" "$build" 2>&1 |
    tee "test-results/bench-$(basename "$script" .mjs).log"
  outcome "host $(basename "$script")" "${PIPESTATUS[0]}"
done

echo "== bench summary"
printf '%s\n' "${summary[@]}"
exit $status
