#!/usr/bin/env bash
# on-own-screen.sh WIDTHxHEIGHT command...: runs the command on an X server of its own with one
# screen of that size and no window manager; TQB_SCREEN_SIZE tells the tests the size it has.
set -euo pipefail
size=$1; shift
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
read -r -t 10 -u "$fd" number || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number" TQB_SCREEN_SIZE=$size
"$@"
