#!/usr/bin/env bash
# smtp.sh start|stop: the test mail server inside the peers' namespace, one port per mode
# (see smtp_server.py); what it receives lands in $TQB_PEER_DIR/smtp/store.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/domain.conf"
source "$here/smtp.conf"

dir=$TQB_PEER_DIR/smtp
store=$dir/store

stop_server() {
  if [ -f "$dir/pid" ]; then
    local pid
    pid=$(cat "$dir/pid")
    # Only our own server: the pid may have been reused since.
    if grep -qs smtp_server.py "/proc/$pid/cmdline"; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
  fi
  rm -f "$dir/pid" "$dir/ready"
}

case "${1:-}" in
  start)
    stop_server
    mkdir -p "$store"
    peer_issue_cert smtp "DNS:localhost,DNS:mail.$DOMAIN_DNS,IP:127.0.0.1"
    # The account goes through the environment, not the command line that ps shows.
    (
      export TQB_SMTP_USER=$SMTP_USER TQB_SMTP_PASSWORD=$SMTP_PASSWORD
      exec ip netns exec "$TQB_NETNS" /usr/bin/python3 "$here/smtp_server.py" \
        --host "$SMTP_HOST" --hostname "mail.$DOMAIN_DNS" \
        --cert "$TQB_CA_DIR/smtp.crt" --key "$TQB_CA_DIR/smtp.key" \
        --store "$store" --ready "$dir/ready" \
        --listen "plain=$SMTP_PORT_PLAIN" \
        --listen "starttls-auth=$SMTP_PORT_STARTTLS_AUTH" \
        --listen "starttls=$SMTP_PORT_STARTTLS" \
        --listen "smtps-auth=$SMTP_PORT_SMTPS_AUTH" \
        --listen "plain-auth=$SMTP_PORT_PLAIN_AUTH" \
        --listen "reject=$SMTP_PORT_REJECT" \
        --listen "silent=$SMTP_PORT_SILENT" \
        --listen "hostile=$SMTP_PORT_HOSTILE"
    ) >"$dir/smtp.log" 2>&1 &
    echo $! > "$dir/pid"
    for _ in $(seq 100); do
      [ -s "$dir/ready" ] && break
      kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
      sleep 0.1
    done
    [ -s "$dir/ready" ] || { peer_log "the SMTP server did not start"; cat "$dir/smtp.log" >&2; stop_server; exit 1; }

    # Every port must greet with 220, the implicit-TLS one over a certificate the test CA vouches for.
    if ! in_netns /usr/bin/python3 - "$SMTP_HOST" "$TQB_CA_DIR/ca.crt" "$SMTP_PORT_SMTPS_AUTH" \
        "$SMTP_PORT_PLAIN" "$SMTP_PORT_STARTTLS_AUTH" "$SMTP_PORT_STARTTLS" "$SMTP_PORT_PLAIN_AUTH" \
        "$SMTP_PORT_REJECT" "$SMTP_PORT_HOSTILE" <<'PROBE'
import smtplib, ssl, sys
host, ca, smtps = sys.argv[1], sys.argv[2], int(sys.argv[3])
for port in [smtps] + [int(p) for p in sys.argv[4:]]:
    try:
        if port == smtps:
            s = smtplib.SMTP_SSL(host, port, timeout=5, context=ssl.create_default_context(cafile=ca))
        else:
            s = smtplib.SMTP(host, port, timeout=5)
        s.quit()
    except Exception as e:
        sys.exit("port %d: %s" % (port, e))
PROBE
    then
      peer_log "the SMTP server does not answer on every port"; cat "$dir/smtp.log" >&2; stop_server; exit 1
    fi

    peer_export TQB_SMTP_HOST "$SMTP_HOST"
    peer_export TQB_SMTP_PORT_PLAIN "$SMTP_PORT_PLAIN"
    peer_export TQB_SMTP_PORT_STARTTLS_AUTH "$SMTP_PORT_STARTTLS_AUTH"
    peer_export TQB_SMTP_PORT_STARTTLS "$SMTP_PORT_STARTTLS"
    peer_export TQB_SMTP_PORT_SMTPS_AUTH "$SMTP_PORT_SMTPS_AUTH"
    peer_export TQB_SMTP_PORT_PLAIN_AUTH "$SMTP_PORT_PLAIN_AUTH"
    peer_export TQB_SMTP_PORT_REJECT "$SMTP_PORT_REJECT"
    peer_export TQB_SMTP_PORT_SILENT "$SMTP_PORT_SILENT"
    peer_export TQB_SMTP_PORT_HOSTILE "$SMTP_PORT_HOSTILE"
    peer_export TQB_SMTP_USER "$SMTP_USER"
    peer_export TQB_SMTP_PASSWORD "$SMTP_PASSWORD"
    peer_export TQB_SMTP_STORE "$store"
    ;;
  stop)
    stop_server
    ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
