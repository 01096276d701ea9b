#!/usr/bin/env bash
# account-query-bench.sh BUILD_DIR [N [PROGRAM[,PROGRAM...]]]: a test domain of its own holding N more users
# (default 5000), loaded into DC1 before DC2 joins so that both controllers hold them, then PROGRAM
# from BUILD_DIR/bin (default tqb_query_bench) inside its namespace, then the domain is stopped.
# Loading and DC2's join take about 7 ms an account (20 000: under 3 minutes). TQB_BENCH_NETNS names the namespace (default tqbqbench,
# apart from the tests' own); TQB_SAMBA_DC3=1 joins a third controller; TQB_BENCH_SMTP=1 starts
# the test mail server as well; TQB_BENCH_ROUNDS repeats each measurement.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
count=${2:-5000}
program=${3:-tqb_query_bench}
peers=$here/../peers
source "$peers/domain.conf"

export TQB_PEER_DIR=$build/bench-peers-$count${TQB_SAMBA_DC3:+-dc3}
export TQB_NETNS=${TQB_BENCH_NETNS:-tqbqbench}
mkdir -p "$TQB_PEER_DIR"
export TQB_SAMBA_EXTRA_LDIF=$TQB_PEER_DIR/bulk.ldif

# Users spread over two units; every fifth logged on at DC1 (DC2 holds no lastLogon for them).
# Beside them: a unit of 13 users (the unit query), an empty unit the engine moves accounts to,
# and TQB_BENCH_ANCHOR users (default 500) with their own target unit, for ldapmodify to change.
anchor=${TQB_BENCH_ANCHOR:-500}
# TQB_BENCH_MOVED=N moves the first N bulk users on DC1 alone into an empty unit (the controllers
# do not replicate), for the unit query whose other controllers are asked for them by objectGUID.
moved=${TQB_BENCH_MOVED:-0}
export TQB_BENCH_MOVED=$moved
# TQB_BENCH_SAMPLE=N adds a unit of N users for the engine's action passes to act on instead of the
# bulk units: passes as short as ldapmodify's, run beside it, each moving into a unit as empty as its own.
sample=${TQB_BENCH_SAMPLE:-0}
export TQB_BENCH_ACCOUNTS=$count TQB_BENCH_ANCHOR=$anchor TQB_BENCH_SAMPLE=$sample
add_user() { # DN SAM
  printf 'dn: %s\nchangetype: add\nobjectClass: user\nsAMAccountName: %s\nuserAccountControl: 512\n\n' "$1" "$2"
}
{
  for unit in Small Target Anchor AnchorTarget Moved; do
    printf 'dn: OU=%s,%s\nchangetype: add\nobjectClass: organizationalUnit\n\n' "$unit" "$DOMAIN_BASE_DN"
  done
  for ((i = 0; i < 13; i++)); do add_user "CN=Small User $i,OU=Small,$DOMAIN_BASE_DN" "small$i"; done
  for ((i = 0; i < anchor; i++)); do add_user "CN=Anchor User $i,OU=Anchor,$DOMAIN_BASE_DN" "anchor$i"; done
  if ((sample > 0)); then
    printf 'dn: OU=Sample,%s\nchangetype: add\nobjectClass: organizationalUnit\n\n' "$DOMAIN_BASE_DN"
    for ((i = 0; i < sample; i++)); do add_user "CN=Sample User $i,OU=Sample,$DOMAIN_BASE_DN" "sample$i"; done
  fi
  printf 'dn: OU=Bulk,%s\nchangetype: add\nobjectClass: organizationalUnit\n\n' "$DOMAIN_BASE_DN"
  printf 'dn: OU=More,OU=Bulk,%s\nchangetype: add\nobjectClass: organizationalUnit\n\n' "$DOMAIN_BASE_DN"
  for ((i = 0; i < count; i++)); do
    unit="OU=Bulk"
    ((i % 2)) && unit="OU=More,OU=Bulk"
    printf 'dn: CN=Bulk User %06d,%s,%s\nchangetype: add\nobjectClass: user\nsAMAccountName: bulk%06d\n' \
      "$i" "$unit" "$DOMAIN_BASE_DN" "$i"
    printf 'userAccountControl: 512\nmail: bulk%06d@%s\n' "$i" "$DOMAIN_DNS"
    ((i % 5 == 0)) && printf 'lastLogon: %d\n' $((134100000000000000 + i * 10000000))
    printf '\n'
  done
} > "$TQB_SAMBA_EXTRA_LDIF"

cleanup() {
  [ -n "${TQB_BENCH_SMTP:-}" ] && { "$peers/smtp.sh" stop || true; }
  "$peers/samba.sh" stop || true
  "$peers/netns.sh" down || true
}
trap cleanup EXIT
"$peers/netns.sh" up
"$peers/samba.sh" start
[ -n "${TQB_BENCH_SMTP:-}" ] && "$peers/smtp.sh" start
set -a
source "$TQB_PEER_DIR/peers.env"
set +a
if ((moved > 0)); then
  moves=$TQB_PEER_DIR/moves.ldif
  for ((i = 0; i < moved; i++)); do
    unit="OU=Bulk"
    ((i % 2)) && unit="OU=More,OU=Bulk"
    printf 'dn: CN=Bulk User %06d,%s,%s\nchangetype: modrdn\nnewrdn: CN=Bulk User %06d\ndeleteoldrdn: 1\n' \
      "$i" "$unit" "$DOMAIN_BASE_DN" "$i"
    printf 'newsuperior: OU=Moved,%s\n\n' "$DOMAIN_BASE_DN"
  done > "$moves"
  password_file=$(mktemp)
  printf '%s' "$TQB_ADMIN_PASSWORD" > "$password_file"
  ip netns exec "$TQB_NETNS" ldapmodify -ZZ -x -H "ldap://$TQB_DC1" -D "$TQB_ADMIN_UPN" -y "$password_file" \
    -f "$moves" >/dev/null || { rm -f "$password_file"; echo "moving $moved users on DC1 failed" >&2; exit 1; }
  rm -f "$password_file"
fi
# Several programs, comma-separated, run one after the other on the same domain.
for one in ${program//,/ }; do
  ip netns exec "$TQB_NETNS" "$build/bin/$one"
done
