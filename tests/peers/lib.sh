# Shared by the peer scripts: where the peers keep their state, and the test CA.
# Source it; it defines variables and functions only.

TQB_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${TQB_PEER_DIR:=$TQB_SRC/build/peers}"
TQB_NETNS=${TQB_NETNS:-tqb}
TQB_CA_DIR=$TQB_PEER_DIR/ca
TQB_ENV_FILE=$TQB_PEER_DIR/peers.env

peer_log() { printf '[peers] %s\n' "$*" >&2; }

# Adds "export NAME=VALUE" to the file the tests read; a later value for the same name wins.
peer_export() {
  mkdir -p "$TQB_PEER_DIR"
  touch "$TQB_ENV_FILE"
  sed -i "/^export $1=/d" "$TQB_ENV_FILE"
  printf 'export %s=%q\n' "$1" "$2" >> "$TQB_ENV_FILE"
}

# Runs a command inside the peers' network namespace.
in_netns() { ip netns exec "$TQB_NETNS" "$@"; }

# Makes the test CA once per peer directory.
peer_ca_init() {
  peer_export TQB_CA_CERT "$TQB_CA_DIR/ca.crt"
  peer_export LDAPTLS_CACERT "$TQB_CA_DIR/ca.crt"
  [ -s "$TQB_CA_DIR/ca.crt" ] && return 0
  mkdir -p "$TQB_CA_DIR"
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -sha256 \
    -subj "/CN=Torvik Quellbrook Test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -keyout "$TQB_CA_DIR/ca.key" -out "$TQB_CA_DIR/ca.crt" 2>/dev/null
}

# peer_issue_cert NAME SAN: writes $TQB_CA_DIR/NAME.crt and NAME.key for a server,
# SAN as openssl takes it ("DNS:dc1,DNS:dc1.example.test,IP:127.0.0.1").
peer_issue_cert() {
  local name=$1 san=$2 dir=$TQB_CA_DIR
  peer_ca_init
  openssl req -newkey rsa:2048 -nodes -subj "/CN=${name}" \
    -keyout "$dir/$name.key" -out "$dir/$name.csr" 2>/dev/null
  printf 'subjectAltName=%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' "$san" > "$dir/$name.ext"
  openssl x509 -req -in "$dir/$name.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" -CAcreateserial \
    -days 30 -sha256 -extfile "$dir/$name.ext" -out "$dir/$name.crt" 2>/dev/null
  chmod 600 "$dir/$name.key"
}
