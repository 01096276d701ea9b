#!/usr/bin/env bash
# samba.sh start|resume|stop|stop-dc2|start-dc2|ensure-up|add-to-dc1 LDIF|join-rodc [LDIF]|...: the test domain inside the peers' namespace, two controllers.
# DC1 is provisioned, given the fixtures (fixtures/) while it is still offline, then started; DC2 joins it
# and runs the LDAP service only, which is all the tests ask of a second controller. lastLogon is not
# replicated, so each controller's own values are written into its own database before it starts.
# resume starts both controllers of an earlier start again, as they were left.
# stop-dc2 / start-dc2 let a test take DC2 away and bring it back; pause-dc2 / resume-dc2 freeze it, so
# that it takes connections and answers nothing. ensure-up starts again or thaws a controller that a
# test left stopped or frozen. hide-controllers-from NAME adds a user (password in
# TQB_NEW_USER_PASSWORD) who cannot see the controllers' accounts; delete-user NAME removes it. With TQB_SAMBA_DC3=1 a third
# controller joins the way DC2 does (the query benchmark's many-controller case). add-to-dc1 LDIF adds
# a test's many entries to DC1 in one transaction; modify-on-dc1 LDIF changes them with the relax control,
# modify-on-dc2 LDIF DC2's copies; copy-to-dc2 DN... puts DC1's entries into DC2 as replication would.
# restart-dc1 stops DC1 and starts it again, dropping its connections.
# join-rodc [LDIF] joins a read-only controller (a branch office's) for the one test that asks it, LDIF
# its own lastLogon values; stop-rodc takes it away; remove-rodc takes it out of the domain again, so
# that every other test sees two controllers (ensure-up does that too, for a test that crashed first).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/domain.conf"

fixtures=$here/fixtures
dc1=$TQB_PEER_DIR/dc1
dc2=$TQB_PEER_DIR/dc2
dc1_host=$DC1_NAME.$DOMAIN_DNS
dc2_host=$DC2_NAME.$DOMAIN_DNS
dc3=$TQB_PEER_DIR/dc3
dc3_host=$DC3_NAME.$DOMAIN_DNS
with_dc3=${TQB_SAMBA_DC3:-}
rodc=$TQB_PEER_DIR/rodc
rodc_host=$RODC_NAME.$DOMAIN_DNS
rodc_dn="CN=${RODC_NAME^^},OU=Domain Controllers,$DOMAIN_BASE_DN"
domain_partition="sam.ldb.d/${DOMAIN_BASE_DN^^}.ldb"

# Nothing of the machine's own Samba or Kerberos set-up may leak in: every Samba command gets -s, and the
# Kerberos library gets the domain's own file and ticket cache.
export KRB5_CONFIG=$dc1/krb5.conf
export KRB5CCNAME=FILE:$dc1/krb5cc
unset SMB_CONF_PATH

# Samba keeps its pid file open, so only the process holding it is ours.
holds_pid_file() {
  local pid=$1 file=$2 fd
  for fd in /proc/"$pid"/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$file" ] && return 0
  done
  return 1
}

# group_running PGID: some process of that group still runs. A zombie does not count: it has let go of
# every port and file, and only waits for init to reap it, which can take seconds.
group_running() {
  local pgid=$1 file stat fields
  for file in /proc/[0-9]*/stat; do
    read -r stat 2>/dev/null < "$file" || continue
    # After the command name: state, parent, process group.
    read -r -a fields <<<"${stat##*) }"
    [ "${fields[2]}" = "$pgid" ] && [ "${fields[0]}" != Z ] && return 0
  done
  return 1
}

# stop_dc DIR: ends that controller's process group and waits until every member is gone.
stop_dc() {
  local dir=$1 pidfile=$1/run/samba.pid pid
  [ -s "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  if holds_pid_file "$pid" "$pidfile"; then
    kill -TERM -- "-$pid" 2>/dev/null || true
    # A paused controller (pause-dc2) handles the TERM only once it runs again.
    kill -CONT -- "-$pid" 2>/dev/null || true
    for _ in $(seq 100); do
      group_running "$pid" || break
      sleep 0.1
    done
    if group_running "$pid"; then
      kill -KILL -- "-$pid" 2>/dev/null || true
      for _ in $(seq 20); do
        group_running "$pid" || break
        sleep 0.1
      done
    fi
  fi
  rm -f "$pidfile"
}

# ldap_answers ADDR: the controller's LDAP service gives its root object to an anonymous read.
ldap_answers() {
  in_netns ldapsearch -x -H "ldap://$1" -o nettimeout=2 -s base -b "" -LLL dnsHostName >/dev/null 2>&1
}

# start_dc DIR ADDR: starts that controller and waits until its LDAP service answers.
start_dc() {
  local dir=$1 addr=$2 pidfile=$1/run/samba.pid
  mkdir -p "$dir/run"
  in_netns samba -D -s "$dir/etc/smb.conf" -l "$dir"
  for _ in $(seq 300); do
    ldap_answers "$addr" && return 0
    [ -s "$pidfile" ] && ! group_running "$(cat "$pidfile")" && break
    sleep 0.1
  done
  peer_log "samba at $addr does not answer; the end of $dir/log.samba:"
  tail -n 30 "$dir/log.samba" >&2 || true
  return 1
}

# configure_dc DIR SHORTNAME SERVICES: what provision and join leave out of smb.conf.
configure_dc() {
  local dir=$1 name=$2 services=$3 conf=$1/etc/smb.conf extra
  extra=$(mktemp)
  cat > "$extra" <<CONF
	server services = $services
	tls enabled = yes
	tls certfile = $TQB_CA_DIR/$name.crt
	tls keyfile = $TQB_CA_DIR/$name.key
	tls cafile = $TQB_CA_DIR/ca.crt
	ntp signd socket directory = $dir/run/ntp_signd
	prefork children = 2
CONF
  # The namespace's resolver is DC1 itself: forwarding there would loop.
  sed -i -e '/^[[:space:]]*dns forwarder[[:space:]]*=/d' -e "/^\[global\]/r $extra" "$conf"
  rm -f "$extra"
}

# dir_options DIR: the directories two controllers on one host must not share (provision and join put the
# lock, state, cache and private directories under --targetdir themselves).
dir_options() {
  printf '%s\n' "--option=pid directory=$1/run" "--option=ncalrpc dir=$1/run/ncalrpc" \
    "--option=winbindd socket directory=$1/run/winbindd"
}

# run_logged LOG CMD...: runs a set-up step quietly, showing its log only when it fails.
run_logged() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    peer_log "failed: $* (see $log); its end:"
    tail -n 30 "$log" >&2
    return 1
  fi
}

# ldb_edit DIR URL LDIF LOG [CONTROL]: applies an LDIF to an offline controller's database.
ldb_edit() {
  local dir=$1 url=$2 ldif=$3 log=$4 control=${5:-}
  SMB_CONF_PATH=$dir/etc/smb.conf run_logged "$dir/$log.log" \
    ldbmodify -H "$url" ${control:+--controls=$control} "$ldif"
}

# ldb_bulk_edit DIR LDIF LOG: many entries (a benchmark's, the sample domain's) into an offline
# controller's database, with the relax control. Batch mode, one transaction without one nested
# transaction per entry: each nested one copies every index the entry touches, so that loading
# grew with the square of the entries (20 000 users took most of an hour). Any entry that fails
# fails the whole load. Large blocks stay in the heap rather than being mapped and unmapped on
# each copy.
ldb_bulk_edit() {
  local dir=$1 ldif=$2 log=$3
  SMB_CONF_PATH=$dir/etc/smb.conf \
    GLIBC_TUNABLES=glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=268435456 \
    run_logged "$dir/$log.log" ldbmodify -o batch_mode:1 -H "$dir/private/sam.ldb" --controls=relax:0 "$ldif"
}

# The administrator's password, for ldbmodify's standard input: it never shows on a command line.
admin_password_ldif() {
  local encoded
  encoded=$(printf '"%s"' "$ADMIN_PASSWORD" | iconv -f UTF-8 -t UTF-16LE | base64 -w0)
  printf 'dn: CN=%s,CN=Users,%s\nchangetype: modify\nreplace: unicodePwd\nunicodePwd:: %s\n' \
    "$ADMIN_USER" "$DOMAIN_BASE_DN" "$encoded"
}

# tls_bind HOST: a simple bind over StartTLS with the server's certificate checked against the test CA.
tls_bind() {
  LDAPTLS_CACERT=$TQB_CA_DIR/ca.crt LDAPTLS_REQCERT=demand in_netns ldapsearch -ZZ -H "ldap://$1" \
    -o nettimeout=5 -x -D "$ADMIN_USER@$DOMAIN_DNS" -y <(printf %s "$ADMIN_PASSWORD") \
    -b "OU=Domain Controllers,$DOMAIN_BASE_DN" -LLL "(objectClass=computer)" name
}

# check_domain: both controllers take a verified TLS bind and list both controllers; DNS names them.
check_domain() {
  local host listing srv
  for host in "$dc1_host" "$dc2_host"; do
    if ! listing=$(tls_bind "$host" 2>&1); then
      peer_log "no StartTLS simple bind on $host: $listing"
      return 1
    fi
    if ! grep -qx "name: ${DC1_NAME^^}" <<<"$listing" || ! grep -qx "name: ${DC2_NAME^^}" <<<"$listing"; then
      peer_log "$host does not list both controllers: $listing"
      return 1
    fi
  done
  srv=$(in_netns host -t SRV "_ldap._tcp.pdc._msdcs.$DOMAIN_DNS" 2>&1) || true
  grep -q "389 $dc1_host\.$" <<<"$srv" || { peer_log "no PDC SRV record: $srv"; return 1; }
  srv=$(in_netns host -t SRV "_ldap._tcp.$DOMAIN_DNS" 2>&1) || true
  grep -q "389 $dc2_host\.$" <<<"$srv" || { peer_log "no LDAP SRV record for DC2: $srv"; return 1; }
}

# signal_dc DIR SIGNAL: sends a signal to that controller's process group.
signal_dc() {
  local pidfile=$1/run/samba.pid pid
  [ -s "$pidfile" ] || { peer_log "$1 is not running"; return 1; }
  pid=$(cat "$pidfile")
  holds_pid_file "$pid" "$pidfile" || { peer_log "$1 is not running"; return 1; }
  kill "-$2" -- "-$pid"
  # kill returns before the signal takes: a loaded machine may not run the controller again for a
  # while, and a test that reads its state at once would find it neither frozen nor thawed.
  case $2 in
    STOP) wait_state "$pid" stopped ;;
    CONT) wait_state "$pid" running ;;
  esac
}

# wait_state PID stopped|running: waits up to 10 s for the process to be in that state.
wait_state() {
  local pid=$1 want=$2 stat state
  for _ in $(seq 100); do
    read -r stat 2>/dev/null < "/proc/$pid/stat" || return 1
    state=${stat##*) }
    state=${state%% *}
    case $want/$state in
      stopped/[Tt] | running/[!Tt]) return 0 ;;
    esac
    sleep 0.1
  done
  peer_log "process $pid is not $want after 10 s"
  return 1
}

# admin_tool SUBCOMMAND...: samba-tool against DC1 as the administrator (the password from the
# environment, never the command line).
admin_tool() {
  PASSWD=$ADMIN_PASSWORD in_netns samba-tool "$@" -s "$dc1/etc/smb.conf" -H "ldap://$dc1_host" \
    -U "$DOMAIN_NETBIOS\\$ADMIN_USER"
}

# hide_controllers_from NAME: a new user denied every read below the Domain Controllers unit. The
# deny entry stays behind when the user goes (this Samba cannot remove one entry); it names a SID
# nobody holds then.
hide_controllers_from() {
  local name=$1 sid
  [ -n "${TQB_NEW_USER_PASSWORD:-}" ] || { peer_log "TQB_NEW_USER_PASSWORD is not set"; return 1; }
  admin_tool user create "$name" "$TQB_NEW_USER_PASSWORD" >/dev/null
  sid=$(admin_tool user show "$name" --attributes=objectSid | sed -n 's/^objectSid: //p')
  [ -n "$sid" ] || { peer_log "no SID for $name"; return 1; }
  admin_tool dsacl set --objectdn="OU=Domain Controllers,$DOMAIN_BASE_DN" --sddl="(D;CI;RPLCLORC;;;$sid)" >/dev/null
}

add_dns_record() {
  PASSWD=$ADMIN_PASSWORD in_netns samba-tool dns add "$DC1_ADDR" "$DOMAIN_DNS" "$@" \
    -s "$dc1/etc/smb.conf" -U "$DOMAIN_NETBIOS\\$ADMIN_USER"
}

# add_dns_records: what provision and join leave out on loopback addresses (they skip 127.x).
add_dns_records() {
  add_dns_record "$DC1_NAME" A "$DC1_ADDR" &&
    add_dns_record "$DC2_NAME" A "$DC2_ADDR" &&
    add_dns_record _ldap._tcp SRV "$dc2_host 389 0 100" &&
    add_dns_record _ldap._tcp.dc._msdcs SRV "$dc2_host 389 0 100"
}

write_krb5_conf() {
  cat > "$KRB5_CONFIG" <<KRB5
[libdefaults]
	default_realm = $DOMAIN_REALM
	dns_lookup_realm = false
	dns_lookup_kdc = false
[realms]
	$DOMAIN_REALM = {
		kdc = $DC1_ADDR
	}
[domain_realm]
	.$DOMAIN_DNS = $DOMAIN_REALM
	$DOMAIN_DNS = $DOMAIN_REALM
KRB5
}

provision_dc1() {
  local options
  mapfile -t options < <(dir_options "$dc1")
  run_logged "$dc1/provision.log" in_netns samba-tool domain provision -s /dev/null \
    --realm="$DOMAIN_REALM" --domain="$DOMAIN_NETBIOS" --host-name="$DC1_NAME" \
    --server-role=dc --dns-backend=SAMBA_INTERNAL --targetdir="$dc1" \
    --option="netbios name=${DC1_NAME^^}" \
    --option="interfaces=$DC1_ADDR" --option="bind interfaces only=yes" "${options[@]}"
  configure_dc "$dc1" "$DC1_NAME" "-s3fs -nbt -wrepl -winbindd -ntp_signd -kcc -dnsupdate"
}

# DC1's fixtures, while DC1 is offline: the administrator's password, the units and accounts with their
# creation times and DC1's lastLogon values, then what the directory's own rules refuse (an account
# without any lastLogon, a trust flag on an account that still reads as a user) straight into the
# domain partition.
load_dc1_fixtures() {
  admin_password_ldif | ldb_edit "$dc1" "$dc1/private/sam.ldb" /dev/stdin admin-password
  ldb_edit "$dc1" "$dc1/private/sam.ldb" "$fixtures/accounts.ldif" accounts relax:0
  ldb_edit "$dc1" "tdb://$dc1/private/$domain_partition" "$fixtures/dc1-partition.ldif" dc1-partition
  # Bulk accounts (a benchmark's, the sample domain's), loaded here so that DC2's join copies them.
  if [ -n "${TQB_SAMBA_EXTRA_LDIF:-}" ]; then
    ldb_bulk_edit "$dc1" "$TQB_SAMBA_EXTRA_LDIF" extra
  fi
}

# join_dc DIR NAME ADDR [RODC]: a further controller joins DC1 and serves LDAP only. A read-only one
# takes no DNS partitions: it never serves DNS here.
join_dc() {
  local dir=$1 name=$2 addr=$3 role=${4:-DC} dns=SAMBA_INTERNAL options
  [ "$role" = RODC ] && dns=NONE
  mapfile -t options < <(dir_options "$dir")
  PASSWD=$ADMIN_PASSWORD run_logged "$dir/join.log" in_netns samba-tool domain join "$DOMAIN_DNS" "$role" \
    -s /dev/null --server="$dc1_host" -U "$DOMAIN_NETBIOS\\$ADMIN_USER" \
    --realm="$DOMAIN_REALM" --option="workgroup=$DOMAIN_NETBIOS" \
    --dns-backend="$dns" --targetdir="$dir" \
    --option="netbios name=${name^^}" \
    --option="interfaces=$addr" --option="bind interfaces only=yes" "${options[@]}"
  configure_dc "$dir" "$name" "ldap"
}

join_dc2() {
  join_dc "$dc2" "$DC2_NAME" "$DC2_ADDR"
}

export_values() {
  peer_export TQB_PEER_DIR "$TQB_PEER_DIR"
  peer_export TQB_NETNS "$TQB_NETNS"
  peer_export TQB_DOMAIN_DNS "$DOMAIN_DNS"
  peer_export TQB_DOMAIN_NETBIOS "$DOMAIN_NETBIOS"
  peer_export TQB_DOMAIN_BASE_DN "$DOMAIN_BASE_DN"
  peer_export TQB_DC1 "$dc1_host"
  peer_export TQB_DC2 "$dc2_host"
  peer_export TQB_DC1_ADDR "$DC1_ADDR"
  peer_export TQB_DC2_ADDR "$DC2_ADDR"
  peer_export TQB_ADMIN_USER "$DOMAIN_NETBIOS\\$ADMIN_USER"
  peer_export TQB_ADMIN_UPN "$ADMIN_USER@$DOMAIN_DNS"
  peer_export TQB_ADMIN_PASSWORD "$ADMIN_PASSWORD"
  peer_export TQB_SAMBA_CTL "$here/samba.sh"
  peer_export TQB_RODC "$rodc_host"
  if [ "$with_dc3" = 1 ]; then
    peer_export TQB_DC3 "$dc3_host"
  fi
}

# The read-only controller's own password policy (on its computer object, which goes with it) lets
# it cache the administrator's password, as a branch office's controller caches its users': without
# it the controller would hand the bind on to a writable one, which needs services these controllers
# do not run.
reveal_admin_to_rodc() {
  printf 'dn: %s\nchangetype: modify\ndelete: msDS-NeverRevealGroup\n-\nadd: msDS-RevealOnDemandGroup\nmsDS-RevealOnDemandGroup: CN=%s,CN=Users,%s\n' \
    "$rodc_dn" "$ADMIN_USER" "$DOMAIN_BASE_DN" | ldb_edit "$dc1" "$dc1/private/sam.ldb" /dev/stdin rodc-policy
  mv "$dc1/rodc-policy.log" "$rodc/"
  PASSWD=$ADMIN_PASSWORD run_logged "$rodc/preload.log" in_netns samba-tool rodc preload "$ADMIN_USER" \
    --server="$dc1_host" -s "$rodc/etc/smb.conf" -U "$DOMAIN_NETBIOS\\$ADMIN_USER"
}

# join_rodc [LDIF]: the read-only controller joins DC1 (a computer object with the workstation-trust and
# partial-secrets bits, primary group 521), its own lastLogon values from LDIF, and serves LDAP only.
join_rodc() {
  local ldif=${1:-} started ms
  started=$(date +%s%N)
  remove_rodc
  mkdir -p "$rodc"
  [ -s "$TQB_CA_DIR/$RODC_NAME.crt" ] ||
    peer_issue_cert "$RODC_NAME" "DNS:$RODC_NAME,DNS:$rodc_host,IP:$RODC_ADDR"
  join_dc "$rodc" "$RODC_NAME" "$RODC_ADDR" RODC
  reveal_admin_to_rodc
  if [ -n "$ldif" ]; then
    ldb_edit "$rodc" "$rodc/private/sam.ldb" "$ldif" rodc-lastlogon relax:0
  fi
  start_dc "$rodc" "$RODC_ADDR"
  tls_bind "$rodc_host" >/dev/null
  ms=$(( ($(date +%s%N) - started) / 1000000 ))
  peer_log "samba: read-only controller joined and up in $((ms / 1000)).$(printf %03d $((ms % 1000))) s"
}

rodc_in_domain() {
  SMB_CONF_PATH=$dc1/etc/smb.conf ldbsearch -H "$dc1/private/sam.ldb" -b "$rodc_dn" -s base dn 2>/dev/null |
    grep -q '^dn: '
}

# remove_rodc: the read-only controller stopped and taken out of the domain (its computer object, its
# own krbtgt account, its server and settings objects), whatever part of a join was made.
remove_rodc() {
  stop_dc "$rodc"
  if [ -s "$dc1/etc/smb.conf" ] && rodc_in_domain; then
    mkdir -p "$rodc"
    PASSWD=$ADMIN_PASSWORD run_logged "$rodc/remove.log" in_netns samba-tool domain demote \
      --remove-other-dead-server="${RODC_NAME^^}" -s "$dc1/etc/smb.conf" -H "ldap://$dc1_host" \
      -U "$DOMAIN_NETBIOS\\$ADMIN_USER"
  fi
  rm -rf "$rodc"
}

start_domain() {
  local started ms dns_pid certs_pid
  started=$(date +%s%N)
  stop_dc "$rodc"
  stop_dc "$dc3"
  stop_dc "$dc2"
  stop_dc "$dc1"
  rm -rf "$dc1" "$dc2" "$dc3" "$rodc"
  mkdir -p "$dc1" "$dc2"
  write_krb5_conf
  peer_ca_init
  # One after the other: both take the CA's serial file.
  { peer_issue_cert "$DC1_NAME" "DNS:$DC1_NAME,DNS:$dc1_host,IP:$DC1_ADDR" &&
    peer_issue_cert "$DC2_NAME" "DNS:$DC2_NAME,DNS:$dc2_host,IP:$DC2_ADDR" &&
    if [ "$with_dc3" = 1 ]; then
      peer_issue_cert "$DC3_NAME" "DNS:$DC3_NAME,DNS:$dc3_host,IP:$DC3_ADDR"
    fi; } &
  certs_pid=$!

  provision_dc1
  wait "$certs_pid"
  load_dc1_fixtures
  start_dc "$dc1" "$DC1_ADDR"

  join_dc2
  ldb_edit "$dc2" "$dc2/private/sam.ldb" "$fixtures/dc2-lastlogon.ldif" dc2-lastlogon relax:0
  if [ -n "${TQB_SAMBA_EXTRA_DC2_LDIF:-}" ]; then
    ldb_bulk_edit "$dc2" "$TQB_SAMBA_EXTRA_DC2_LDIF" extra-dc2
  fi
  add_dns_records >"$dc1/dns.log" 2>&1 &
  dns_pid=$!
  start_dc "$dc2" "$DC2_ADDR"
  wait "$dns_pid" || { peer_log "adding DNS records failed:"; cat "$dc1/dns.log" >&2; return 1; }
  if [ "$with_dc3" = 1 ]; then
    mkdir -p "$dc3"
    join_dc "$dc3" "$DC3_NAME" "$DC3_ADDR"
    add_dns_record "$DC3_NAME" A "$DC3_ADDR" >"$dc3/dns.log" 2>&1 ||
      { peer_log "adding DC3's DNS record failed:"; cat "$dc3/dns.log" >&2; return 1; }
    start_dc "$dc3" "$DC3_ADDR"
  fi

  check_domain
  export_values
  ms=$(( ($(date +%s%N) - started) / 1000000 ))
  peer_log "samba: DC1 and DC2 up in $((ms / 1000)).$(printf %03d $((ms % 1000))) s"
}

# ensure_up DIR ADDR HOST: a controller a test left frozen is thawed, one that does not answer then
# (stopped, or frozen in a way a thaw does not mend) is started again; what was done is logged.
ensure_up() {
  local dir=$1 addr=$2 host=$3 pidfile=$1/run/samba.pid name pid stat fields
  name=$(basename "$dir")
  [ -s "$dir/etc/smb.conf" ] || { peer_log "$dir was never set up: run $0 start"; return 1; }
  if [ -s "$pidfile" ] && pid=$(cat "$pidfile") && holds_pid_file "$pid" "$pidfile"; then
    read -r stat 2>/dev/null < "/proc/$pid/stat" || stat=
    read -r -a fields <<<"${stat##*) }"
    if [ "${fields[0]:-}" = T ]; then
      peer_log "$name was frozen, left so by an earlier test: thawing it"
      kill -CONT -- "-$pid" 2>/dev/null || true
    fi
    ldap_answers "$addr" && return 0
  fi
  peer_log "$name was down, left so by an earlier test: starting it again"
  stop_dc "$dir"
  start_dc "$dir" "$addr"
  tls_bind "$host" >/dev/null
}

# resume_domain: both controllers as an earlier start_domain left them; their DNS records are kept.
resume_domain() {
  local dir
  for dir in "$dc1" "$dc2"; do
    [ -s "$dir/etc/smb.conf" ] || { peer_log "$dir was never set up: run $0 start"; return 1; }
  done
  stop_dc "$dc2"
  stop_dc "$dc1"
  start_dc "$dc1" "$DC1_ADDR"
  start_dc "$dc2" "$DC2_ADDR"
  check_domain
  export_values
}

case "${1:-}" in
  start|resume)
    # A start that fails half-way leaves nothing running.
    trap 'stop_dc "$rodc"; stop_dc "$dc3"; stop_dc "$dc2"; stop_dc "$dc1"' EXIT
    if [ "$1" = start ]; then start_domain; else resume_domain; fi
    trap - EXIT
    ;;
  stop)
    stop_dc "$rodc"
    stop_dc "$dc3"
    stop_dc "$dc2"
    stop_dc "$dc1"
    ;;
  stop-dc2)
    stop_dc "$dc2"
    ;;
  start-dc2)
    [ -s "$dc2/etc/smb.conf" ] || { peer_log "DC2 was never set up: run $0 start"; exit 1; }
    stop_dc "$dc2"
    start_dc "$dc2" "$DC2_ADDR"
    tls_bind "$dc2_host" >/dev/null
    ;;
  ensure-up)
    ensure_up "$dc1" "$DC1_ADDR" "$dc1_host"
    ensure_up "$dc2" "$DC2_ADDR" "$dc2_host"
    if [ -d "$rodc" ]; then
      peer_log "a read-only controller was left in the domain by an earlier test: removing it"
      remove_rodc
    fi
    ;;
  join-rodc)
    # A join that fails half-way leaves no third controller behind.
    trap 'remove_rodc' EXIT
    join_rodc "${2:-}"
    trap - EXIT
    ;;
  stop-rodc)
    stop_dc "$rodc"
    ;;
  remove-rodc)
    remove_rodc
    ;;
  restart-dc1)
    # DC1 stopped and started again: every connection a client held to it is dropped.
    stop_dc "$dc1"
    start_dc "$dc1" "$DC1_ADDR"
    tls_bind "$dc1_host" >/dev/null
    ;;
  pause-dc2)
    signal_dc "$dc2" STOP
    ;;
  resume-dc2)
    signal_dc "$dc2" CONT
    ;;
  hide-controllers-from)
    hide_controllers_from "${2:?user name}"
    ;;
  delete-user)
    admin_tool user delete "${2:?user name}" >/dev/null
    ;;
  add-to-dc1)
    # Many entries in one transaction of DC1's running database: over LDAP each add is a commit of its own.
    SMB_CONF_PATH=$dc1/etc/smb.conf ldbadd -H "$dc1/private/sam.ldb" "${2:?LDIF file}" >/dev/null
    ;;
  modify-on-dc1)
    # Values only the system may write (isCriticalSystemObject), on a test's own entries of DC1.
    SMB_CONF_PATH=$dc1/etc/smb.conf ldbmodify --controls=relax:0 -H "$dc1/private/sam.ldb" "${2:?LDIF file}" >/dev/null
    ;;
  copy-to-dc2)
    # DC2 does not replicate: a test's own entries of DC1 (parents first) reach it only so, with their
    # objectGUID and objectSid, as replication brings them. Each keeps DC1's DN of the moment.
    shift
    [ $# -gt 0 ] || { echo "copy-to-dc2: no DN given" >&2; exit 2; }
    ldif=$(mktemp)
    for dn in "$@"; do
      SMB_CONF_PATH=$dc1/etc/smb.conf ldbsearch -H "$dc1/private/sam.ldb" -b "$dn" -s base \
        objectClass sAMAccountName userAccountControl objectGUID objectSid | grep -v '^#' >>"$ldif" ||
        { rm -f "$ldif"; exit 1; }
    done
    status=0
    SMB_CONF_PATH=$dc2/etc/smb.conf ldbadd --controls=relax:0 -H "$dc2/private/sam.ldb" "$ldif" >/dev/null ||
      status=$?
    rm -f "$ldif"
    exit $status
    ;;
  modify-on-dc2)
    # DC2's own values of a test's entries (lastLogon, which no controller replicates).
    SMB_CONF_PATH=$dc2/etc/smb.conf ldbmodify --controls=relax:0 -H "$dc2/private/sam.ldb" "${2:?LDIF file}" >/dev/null
    ;;
  *) echo "usage: $0 start|resume|stop|stop-dc2|start-dc2|ensure-up|restart-dc1|join-rodc [LDIF]|stop-rodc|remove-rodc|pause-dc2|resume-dc2|hide-controllers-from NAME|delete-user NAME|add-to-dc1 LDIF|modify-on-dc1 LDIF|modify-on-dc2 LDIF|copy-to-dc2 DN..." >&2; exit 2 ;;
esac
