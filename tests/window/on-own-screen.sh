#!/usr/bin/env bash
# on-own-screen.sh WIDTHxHEIGHT [--window-manager] command...: runs the command on an X server of its
# own with one screen of that size, without a window manager or, with --window-manager, under
# openbox started on that screen. TQB_SCREEN_SIZE tells the tests the size the screen has, and
# TQB_WINDOW_MANAGER the window manager that runs ("" for none).
set -euo pipefail
size=$1; shift
manager=
if [ "${1:-}" = --window-manager ]; then
  manager=openbox; shift
fi
[ -n "${DISPLAY:-}" ] || { echo "no display: skipped"; exit 77; }
if [ -n "$manager" ] && ! command -v "$manager" >/dev/null; then
  echo "$manager is not installed (scripts/install-deps installs it): skipped"; exit 77
fi
# Xvfb names a display it has taken; now and then, on a machine where other X servers start and
# end alongside, the display it names does not answer (nor does it end when told): that server is
# ended for good and another one started. Its clients start once it answers one.
answers() {
  for _ in $(seq 1 100); do
    DISPLAY=":$1" xprop -root >/dev/null 2>&1 && return 0
    kill -0 "$xvfb" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null || true; done' EXIT
for attempt in 1 2 3; do
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  pids=("$xvfb")
  read -r -t 10 -u "$fd" number || { echo "Xvfb did not start" >&2; exit 1; }
  exec {fd}<&-
  answers "$number" && break
  echo "Xvfb on :$number does not answer (attempt $attempt)" >&2
  kill -9 "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true
  pids=()
  [ "$attempt" -lt 3 ] || exit 1
done
export DISPLAY=":$number" TQB_SCREEN_SIZE=$size TQB_WINDOW_MANAGER=$manager
if [ -n "$manager" ]; then
  # A configuration of its own: the user's openbox settings do not reach the test; what it says
  # is kept for when it does not start.
  config=$(mktemp -d)
  trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null || true; done; rm -rf "$config"' EXIT
  XDG_CONFIG_HOME=$config "$manager" --sm-disable >"$config/said" 2>&1 &
  pids=("$!" "$xvfb")
  not_started() { echo "$manager did not start: $(cat "$config/said")" >&2; exit 1; }
  # The window manager runs once it has named itself on the root window and set the work area.
  for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK _NET_WORKAREA 2>/dev/null | grep -q '_NET_WORKAREA(CARDINAL) =' && break
    kill -0 "${pids[0]}" 2>/dev/null || not_started
    sleep 0.05
  done
  xprop -root _NET_WORKAREA | grep -q '_NET_WORKAREA(CARDINAL) =' || not_started
fi
"$@"
