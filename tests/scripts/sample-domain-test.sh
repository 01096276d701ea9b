#!/usr/bin/env bash
# The sample domain scripts/run opens the program on, started through the same script beside the tests'
# own peers: both controllers take the printed credentials over verified StartTLS and hold the generated
# accounts, the mail sink lists what it received, a second start reuses the domain, and stop leaves no
# process and no namespace behind. Arguments: the build's folder of the programs, and its integration
# test program.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/assert.sh"
bin=${1:?"the folder of the programs of the build"}
integration_tests=${2:?"the integration test program of the build"}

if [ -z "${TQB_NETNS:-}" ] || [ -z "${TQB_PEER_DIR:-}" ] || [ "$(id -u)" -ne 0 ]; then
  [ "${TQB_REQUIRE_PEERS:-}" = 1 ] && { echo "FAILED: needs root and the peers of scripts/test" >&2; exit 1; }
  echo "skipped: needs root and the peers of scripts/test"
  exit 77
fi

export TQB_SAMPLE_NETNS=${TQB_NETNS}sample
export TQB_SAMPLE_DIR=$TQB_PEER_DIR/sample-test
sample=$root/scripts/sample-domain
base=DC=quellbrook,DC=test
mark="(description=Generated sample account)"
mkdir -p "$TQB_SAMPLE_DIR"
trap '"$sample" stop >/dev/null 2>&1' EXIT

in_sample() { ip netns exec "$TQB_SAMPLE_NETNS" "$@"; }

# search CA HOST BASE FILTER ATTR...: a simple bind over StartTLS with the certificate checked.
search() {
  local ca=$1 host=$2 search_base=$3
  shift 3
  LDAPTLS_CACERT=$ca LDAPTLS_REQCERT=demand in_sample ldapsearch -ZZ -H "ldap://$host" -o nettimeout=5 \
    -x -D "$user" -y <(printf %s "$password") -b "$search_base" -LLL -E pr=500/noprompt "$@"
}

count() { search "$ca" "$1" "$2" "$3" dn | grep -c '^dn:'; }

# start ARGS...: the script's output in $printed, its log in start.log.
start() {
  printed=$("$sample" start "$@" 2>"$TQB_SAMPLE_DIR/start.log")
  local rc=$?
  expect_eq "sample-domain start $* succeeds (see $TQB_SAMPLE_DIR/start.log)" 0 "$rc" || finish
}

# Processes of the sample domain, by the state folder their command line names; the bracket keeps
# grep from finding its own.
sample_processes() {
  local folder
  folder=$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$TQB_SAMPLE_DIR")
  grep -lzE "$folder/[d]omain/" /proc/[0-9]*/cmdline 2>/dev/null | cut -d/ -f3
}

running() { # PID: exists and is not a zombie
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

expect_nothing_left() {
  local what=$1 pid
  shift
  expect_true "$what: namespace $TQB_SAMPLE_NETNS is gone" test ! -e "/run/netns/$TQB_SAMPLE_NETNS"
  expect_true "$what: its /etc/netns files are gone" test ! -e "/etc/netns/$TQB_SAMPLE_NETNS"
  expect_eq "$what: processes naming the sample folder" "" "$(sample_processes)"
  for pid in "$@"; do
    expect_false "$what: process $pid that ran in the namespace has ended" running "$pid"
  done
}

# An entry under /run/netns that is not (or no longer) a namespace, as another tool's half-made or
# half-removed one, makes `ip netns list` complain on its standard error; the script says nothing of it.
stale=$TQB_SAMPLE_DIR/stale-netns
mkdir -p "$stale" && : >"$stale/not-a-namespace"
quiet=$(unshare -m --propagation private bash -c 'mount --bind "$1" /run/netns && "$2" stop' _ "$stale" "$sample" \
  2>&1 >/dev/null)
expect_false "stop says nothing of another namespace's entry" grep -q "Peer netns reference is invalid." <<<"$quiet"

start --fresh
domain=$(sed -n 's/^  Domain\/Server Name :  *//p' <<<"$printed")
user=$(sed -n 's/^  User Name :  *//p' <<<"$printed")
password=$(sed -n 's/^  Password :  *//p' <<<"$printed")
expect_eq "the domain name to type" "quellbrook.test" "$domain"
expect_eq "the user name to type" 'QUELLBROOK\Administrator' "$user"
expect_true "a password to type" test -n "$password"
expect_true "the mail server is printed" grep -qx "Sample mail server for report mails: 127.0.0.1 port 2525, no TLS, no login." <<<"$printed"
ca=$TQB_SAMPLE_DIR/domain/ca/ca.crt

# The add-domain page finds the controller from the typed name.
expect_true "the typed domain name leads to DC1" grep -q "389 dc1.quellbrook.test\.$" \
  <<<"$(in_sample host -t SRV "_ldap._tcp.pdc._msdcs.$domain")"

# filter; base (under the domain); DC1's count; DC2's count
while IFS=';' read -r filter under at_dc1 at_dc2; do
  [ -n "$under" ] && search_base="$under,$base" || search_base=$base
  expect_eq "DC1: $filter under $search_base" "$at_dc1" "$(count dc1.quellbrook.test "$search_base" "$filter")"
  expect_eq "DC2: $filter under $search_base" "$at_dc2" "$(count dc2.quellbrook.test "$search_base" "$filter")"
done <<CASES
$mark;;400;400
(&$mark(objectClass=computer));;100;100
(&$mark(objectClass=user)(!(objectClass=computer)));;300;300
$mark;OU=North,OU=Branches;57;57
(&$mark(userAccountControl:1.2.840.113556.1.4.803:=2));;54;54
(&$mark(mail=*));;180;180
(&$mark(lastLogon>=1));;280;240
(&$mark(lastLogon>=1));OU=Servers;9;6
(|(sAMAccountName=alice.archer)(sAMAccountName=WS-OLD01\$));;2;2
CASES

# A second start while it runs is refused and leaves the running domain alone.
"$sample" start >/dev/null 2>"$TQB_SAMPLE_DIR/second-start.log"
expect_eq "a start while the domain runs is refused" 1 "$?"
expect_true "the refusal says how to stop it" grep -q "already runs in namespace $TQB_SAMPLE_NETNS" \
  "$TQB_SAMPLE_DIR/second-start.log"
expect_eq "DC2 after the refused start" 400 "$(count dc2.quellbrook.test "$base" "$mark")"

# Verified means another CA's certificate is refused.
expect_false "DC1 refuses a bind that trusts only the system's CAs" \
  search /etc/ssl/certs/ca-certificates.crt dc1.quellbrook.test "$base" "(objectClass=domain)" dn

expect_eq "mails before any arrived" "The sample mail server received no mail." "$("$sample" mails)"
in_sample /usr/bin/python3 - <<'SEND'
import smtplib
from email.message import EmailMessage
m = EmailMessage()
m["From"], m["To"], m["Subject"] = "reports@quellbrook.test", "admin@quellbrook.test", "Inactive users"
m.set_content("sample")
with smtplib.SMTP("127.0.0.1", 2525, timeout=10) as s:
    s.send_message(m)
SEND
expect_eq "mails after one arrived" "  000001.eml  to admin@quellbrook.test  \"Inactive users\"" \
  "$("$sample" mails | tail -n +2)"

# What scripts/run starts beside the window: the launcher, and through it the scheduler, inside the
# namespace with the window's environment, its lock in the sample's folder; stopping the launcher
# ends both.
program=$TQB_SAMPLE_DIR/program
rm -rf "$program" # a domain an earlier run added would be refused as added already
mkdir -p "$program"
for name in TorvikQuellbrookSch TorvikQBKHelper; do cp -f "$bin/$name" "$program/$name"; done
source "$root/scripts/lib/sample-programs.sh"
scheduler_pid() { sample_schedulers "$program" | head -n 1; }
lock_held() { # FILE: another process holds the single-instance lock on it
  /usr/bin/python3 - "$1" <<'PROBE'
import fcntl, os, struct, sys
try:
    fd = os.open(sys.argv[1], os.O_RDONLY)
except OSError:
    sys.exit(1)
lock = struct.pack("hhqqi", fcntl.F_WRLCK, 0, 0, 0, 0)
sys.exit(0 if struct.unpack("hhqqi", fcntl.fcntl(fd, fcntl.F_GETLK, lock))[0] != fcntl.F_UNLCK else 1)
PROBE
}
# The window's part, done as its user would: the domain added with the printed credentials, the
# printed mail server, an alert two minutes ahead.
sample_exec env TQB_SAMPLE_PROGRAM="$program" TQB_SAMPLE_USER="$user" TQB_SAMPLE_PASSWORD="$password" \
  "$integration_tests" --gtest_also_run_disabled_tests --gtest_filter='SampleAlertSetup.*' \
  >"$TQB_SAMPLE_DIR/alert-setup.log" 2>&1
expect_eq "the sample's domain and alert are set up (see $TQB_SAMPLE_DIR/alert-setup.log)" 0 "$?"
start_sample_scheduler "$program" "$TQB_SAMPLE_DIR/scheduler.log"
scheduler=
for _ in $(seq 200); do
  scheduler=$(scheduler_pid)
  [ -n "$scheduler" ] && lock_held "$TQB_SAMPLE_DIR/locks/{7CB3D5D4-4A23-4C91-8887-FA05A4813694}" && break
  sleep 0.1
done
expect_true "the scheduler runs in namespace $TQB_SAMPLE_NETNS (see $TQB_SAMPLE_DIR/scheduler.log)" test -n "$scheduler"
expect_true "it holds its lock in the sample's folder" \
  lock_held "$TQB_SAMPLE_DIR/locks/{7CB3D5D4-4A23-4C91-8887-FA05A4813694}"
expect_true "it has the window's machine key" grep -qz "^TORVIKQB_MACHINE_KEY=$TQB_SAMPLE_DIR/machine.key$" \
  "/proc/$scheduler/environ"
expect_true "and trusts the sample's CA" grep -qz "^TORVIKQB_EXTRA_CA=$TQB_SAMPLE_DIR/domain/ca/ca.crt$" \
  "/proc/$scheduler/environ"
# The alert reaches the sample's mail sink when its time comes.
alerted=
for _ in $(seq 240); do
  "$sample" mails | grep -q "to sample-admin@quellbrook.test" && { alerted=1; break; }
  sleep 1
done
expect_true "the alert set two minutes ahead reached the mail sink (see $TQB_SAMPLE_DIR/scheduler.log)" \
  test -n "$alerted"
stop_sample_scheduler "$program"
expect_eq "stopping ends the scheduler too" "" "$(scheduler_pid)"

# What scripts/run starts in the namespace (the program) ends with the domain too.
ip netns exec "$TQB_SAMPLE_NETNS" sleep 600 &
stand_in=$!
mapfile -t before < <(ip netns pids "$TQB_SAMPLE_NETNS")
expect_true "the namespace runs the domain" test "${#before[@]}" -gt 2
"$sample" stop >/dev/null 2>&1
wait "$stand_in" 2>/dev/null
expect_nothing_left "after stop" "${before[@]}"

provisioned=$(cat "$TQB_SAMPLE_DIR/domain/provisioned")
database=$(stat -c %i "$TQB_SAMPLE_DIR/domain/dc1/private/sam.ldb")
start
expect_true "a second start says it reuses the domain" grep -q "reusing the sample domain provisioned" \
  "$TQB_SAMPLE_DIR/start.log"
expect_eq "a second start keeps the provisioning" "$provisioned" "$(cat "$TQB_SAMPLE_DIR/domain/provisioned")"
expect_eq "a second start keeps DC1's database" "$database" "$(stat -c %i "$TQB_SAMPLE_DIR/domain/dc1/private/sam.ldb")"
expect_eq "DC2 after a second start" 400 "$(count dc2.quellbrook.test "$base" "$mark")"
expect_eq "DC1 keeps its own last logons after a second start" 280 \
  "$(count dc1.quellbrook.test "$base" "(&$mark(lastLogon>=1))")"

mapfile -t before < <(ip netns pids "$TQB_SAMPLE_NETNS")
"$sample" stop >/dev/null 2>&1
expect_nothing_left "after the second stop" "${before[@]}"

# The tests' own domain ran beside the sample all along and still does.
expect_true "the tests' DC1 still answers" ldapsearch -x -H "ldap://$TQB_DC1" -o nettimeout=5 -s base -b "" \
  -LLL dnsHostName
finish
