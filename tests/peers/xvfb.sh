#!/usr/bin/env bash
# xvfb.sh start|stop: an X server for the window tests, inside the peers' namespace.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

display=${TQB_DISPLAY:-:97}
dir=$TQB_PEER_DIR/xvfb
case "${1:-}" in
  start)
    mkdir -p "$dir"
    n=${display#:}
    [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null && sleep 0.3
    if [ -f "/tmp/.X$n-lock" ] && kill -0 "$(tr -d ' ' < "/tmp/.X$n-lock")" 2>/dev/null; then
      peer_log "display $display is taken by another X server (set TQB_DISPLAY)"; exit 1
    fi
    rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    ip netns exec "$TQB_NETNS" Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    pid=$!
    echo "$pid" > "$dir/pid"
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      [ -S "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    if ! kill -0 "$pid" 2>/dev/null || [ ! -S "/tmp/.X11-unix/X$n" ]; then
      peer_log "Xvfb did not start on $display"; cat "$dir/xvfb.log" >&2; exit 1
    fi
    peer_export DISPLAY "$display"
    ;;
  stop)
    [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/pid"
    ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
