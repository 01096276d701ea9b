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
    ip netns exec "$TQB_NETNS" Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
    echo $! > "$dir/pid"
    for _ in $(seq 50); do
      [ -S "/tmp/.X11-unix/X${display#:}" ] && break
      sleep 0.1
    done
    [ -S "/tmp/.X11-unix/X${display#:}" ] || { peer_log "Xvfb did not start"; cat "$dir/xvfb.log" >&2; exit 1; }
    peer_export DISPLAY "$display"
    ;;
  stop)
    [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/pid"
    ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
