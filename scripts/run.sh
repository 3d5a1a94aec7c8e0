#!/usr/bin/env bash
# Starts the app; with no display, under a virtual one (nothing is visible then, but it runs).
set -euo pipefail
binary=$1
shift || true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found: starting under xvfb-run (a virtual display)"
  exec xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- "$binary" "$@"
fi
exec "$binary" "$@"
