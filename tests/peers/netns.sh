#!/usr/bin/env bash
# netns.sh up|down: the peers' network namespace, loopback up with 127.0.0.1, 127.0.0.2 and the read-only
# controller's address (and DC3's when asked),
# and its /etc/netns files (hosts naming the controllers, resolv.conf at the domain's DNS).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/domain.conf"

etc=/etc/netns/$TQB_NETNS
case "${1:-}" in
  up)
    ip netns del "$TQB_NETNS" 2>/dev/null || true
    ip netns add "$TQB_NETNS"
    in_netns ip link set lo up
    in_netns ip addr add 127.0.0.2/8 dev lo
    in_netns ip addr add "$RODC_ADDR/8" dev lo
    [ "${TQB_SAMBA_DC3:-}" = 1 ] && in_netns ip addr add "$DC3_ADDR/8" dev lo
    mkdir -p "$etc"
    cat > "$etc/hosts" <<HOSTS
127.0.0.1 localhost
127.0.0.1 $DC1_NAME.$DOMAIN_DNS $DC1_NAME
127.0.0.2 $DC2_NAME.$DOMAIN_DNS $DC2_NAME
$DC3_ADDR $DC3_NAME.$DOMAIN_DNS $DC3_NAME
$RODC_ADDR $RODC_NAME.$DOMAIN_DNS $RODC_NAME
HOSTS
    printf 'search %s\nnameserver 127.0.0.1\n' "$DOMAIN_DNS" > "$etc/resolv.conf"
    ;;
  down)
    ip netns del "$TQB_NETNS" 2>/dev/null || true
    rm -rf "$etc"
    ;;
  *) echo "usage: $0 up|down" >&2; exit 2 ;;
esac
