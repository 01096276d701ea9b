#!/usr/bin/env bash
# scripts/install into a staging root: the owners and modes it gives, a unit systemd accepts, a second run
# that changes nothing, repairs of what was changed by hand, a folder above that others may change, and an
# uninstall that keeps the data. Argument: the build's bin/ folder.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/assert.sh"
bin=$1

if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/install needs root"
  exit 77
fi
temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
stage=$temp/stage
mkdir -m 755 "$stage"
opt=$stage/opt/torvik-quellbrook
unit=$stage/etc/systemd/system/TorvikQBKService.service
programs=(TorvikQuellbrook TorvikQuellbrookSch TorvikQBKHelper QBK_MailSender)
data=(info TempData AlertLogData ScheduleLogData ZMRKReports)

had_group=; getent group torvikqb >/dev/null && had_group=1
had_account=; getent passwd torvikqb >/dev/null && had_account=1
install() { "$root/scripts/install" --prefix "$stage" --from "$bin" "$@"; }
attrs() { stat -c '%u %g %a' "$1"; }
# Every path of the stage with what a rewrite would change: owner, mode, size, time, inode, link target.
snapshot() { find "$stage/opt" "$stage/etc" -printf '%p %u %g %m %s %T@ %i %l\n' | sort; }

install >"$temp/out1" 2>&1
expect_eq "first install's exit status" 0 "$?" || { cat "$temp/out1" >&2; finish; }
gid=$(awk -F: '$1 == "torvikqb" { print $3 }' "$stage/etc/group")
expect_true "the group torvikqb is in the stage's group file" test -n "$gid"
[ -n "$had_group" ] || expect_false "the group was not made on this machine" getent group torvikqb

expect_eq "owner and mode of opt" "0 0 755" "$(attrs "$stage/opt")"
expect_eq "owner and mode of the program folder" "0 0 755" "$(attrs "$opt")"
for name in "${programs[@]}"; do
  expect_eq "owner and mode of $name" "0 0 755" "$(attrs "$opt/$name")"
  expect_true "$name is the built one" cmp "$bin/$name" "$opt/$name"
done
expect_eq "owner and mode of the image beside them" "0 0 644" "$(attrs "$opt/EvtCol.gif")"
expect_eq "owner and mode of the help file beside them" "0 0 644" "$(attrs "$opt/Help- Torvik Quellbrook.chm")"
expect_true "the help file is the built one" cmp "$bin/Help- Torvik Quellbrook.chm" "$opt/Help- Torvik Quellbrook.chm"
for name in "${data[@]}"; do
  expect_eq "owner, group and mode of $name" "0 $gid 2770" "$(attrs "$opt/$name")"
done
expect_eq "owner and mode of the key's folder" "0 0 755" "$(attrs "$stage/etc/torvik-quellbrook")"
expect_eq "owner, group and mode of the machine key" "0 $gid 640" "$(attrs "$stage/etc/torvik-quellbrook/machine.key")"
expect_eq "size of the machine key" 32 "$(stat -c %s "$stage/etc/torvik-quellbrook/machine.key")"
key=$(sha256sum <"$stage/etc/torvik-quellbrook/machine.key")

expect_eq "the unit" '[Unit]
Description=TorvikQBKService

[Service]
Type=simple
ExecStart="/opt/torvik-quellbrook/TorvikQBKHelper"
User=torvikqb
Group=torvikqb
Restart=always
RestartSec=1
RuntimeDirectory=torvik-quellbrook
RuntimeDirectoryMode=0750
UMask=0007
NoNewPrivileges=yes
CapabilityBoundingSet=
AmbientCapabilities=
ProtectSystem=strict
ReadWritePaths="-/opt/torvik-quellbrook/info" "-/opt/torvik-quellbrook/TempData" "-/opt/torvik-quellbrook/AlertLogData" "-/opt/torvik-quellbrook/ScheduleLogData" "-/opt/torvik-quellbrook/ZMRKReports"
ProtectHome=yes
PrivateTmp=yes
PrivateDevices=yes
PrivateIPC=yes
ProtectKernelTunables=yes
ProtectKernelModules=yes
ProtectKernelLogs=yes
ProtectControlGroups=yes
ProtectClock=yes
ProtectHostname=yes
ProtectProc=invisible
ProcSubset=pid
RestrictNamespaces=yes
RestrictRealtime=yes
RestrictSUIDSGID=yes
RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK
LockPersonality=yes
MemoryDenyWriteExecute=yes
RemoveIPC=yes
SystemCallArchitectures=native
SystemCallFilter=@system-service
SystemCallFilter=~@privileged @resources
SystemCallErrorNumber=EPERM

[Install]
WantedBy=multi-user.target' "$(cat "$unit")"
# The service's account: a system account of the data group that cannot log in and has no home.
account=$(awk -F: '$1 == "torvikqb" { print $4 " " $6 " " $7 }' "$stage/etc/passwd")
expect_eq "the service account's group, home and shell" "$gid /nonexistent /usr/sbin/nologin" "$account"
[ -n "$had_account" ] || expect_false "the account was not made on this machine" getent passwd torvikqb
expect_false "no home was made for it" test -e "$stage/nonexistent"
expect_eq "the unit's last byte" 0a "$(tail -c 1 "$unit" | od -An -tx1 | tr -d ' ')"
expect_eq "owner and mode of the unit" "0 0 644" "$(attrs "$unit")"
expect_eq "the unit is enabled" /etc/systemd/system/TorvikQBKService.service \
  "$(readlink "$stage/etc/systemd/system/multi-user.target.wants/TorvikQBKService.service")"

# systemd reads the unit as the staged system would, with this machine's own units beside it; without
# the launcher the same reading must fail, or it proves nothing.
mkdir -p "$stage/usr/lib/systemd"
cp -a /usr/lib/systemd/system "$stage/usr/lib/systemd/"
expect_true "systemd-analyze accepts the unit" systemd-analyze verify --root="$stage" TorvikQBKService.service
# The sandbox: systemd's own exposure score of the unit at most 1.5; the bare unit of before scores
# above it, so the threshold is one that can fail.
expect_true "the unit's exposure is 1.5 or less" \
  systemd-analyze security --offline=yes --threshold=15 --root="$stage" TorvikQBKService.service
printf '[Unit]\nDescription=bare\n\n[Service]\nExecStart=/opt/torvik-quellbrook/TorvikQBKHelper\n' \
  >"$stage/etc/systemd/system/bare.service"
expect_false "a bare unit's exposure is over it" \
  systemd-analyze security --offline=yes --threshold=15 --root="$stage" bare.service
rm "$stage/etc/systemd/system/bare.service"
mv "$opt/TorvikQBKHelper" "$temp/launcher"
expect_false "systemd-analyze refuses the unit without the launcher" \
  systemd-analyze verify --root="$stage" TorvikQBKService.service
mv "$temp/launcher" "$opt/TorvikQBKHelper"

before=$(snapshot)
install >"$temp/out2" 2>&1
expect_eq "second install's exit status" 0 "$?"
expect_eq "what the second install says" "" "$(cat "$temp/out2")"
after=$(snapshot)
expect_eq "the stage after the second install" "" "$(diff <(echo "$before") <(echo "$after"))"

# What was changed by hand is put right; what the data folders hold is left alone.
mkdir -m 2770 "$opt/info/CORP"
echo kept >"$opt/info/CORP/file"
chmod 777 "$opt/TempData"
chmod 666 "$opt/TorvikQBKHelper"
echo older >"$opt/TorvikQuellbrookSch"
chmod 600 "$stage/etc/torvik-quellbrook/machine.key"
install >"$temp/out3" 2>&1
expect_eq "third install's exit status" 0 "$?"
expect_eq "TempData's mode put right" "0 $gid 2770" "$(attrs "$opt/TempData")"
expect_eq "the launcher's mode put right" "0 0 755" "$(attrs "$opt/TorvikQBKHelper")"
expect_true "an older scheduler replaced" cmp "$bin/TorvikQuellbrookSch" "$opt/TorvikQuellbrookSch"
expect_eq "the key's mode put right" "0 $gid 640" "$(attrs "$stage/etc/torvik-quellbrook/machine.key")"
expect_eq "the key kept" "$key" "$(sha256sum <"$stage/etc/torvik-quellbrook/machine.key")"
expect_eq "data kept" kept "$(cat "$opt/info/CORP/file")"
expect_false "no temporary file left" compgen -G "$opt/*.??????"
expect_false "no temporary unit left" compgen -G "$unit.??????"

# A folder above the programs that others may change is not mended and nothing is installed.
chmod 777 "$stage/opt"
rm "$opt/QBK_MailSender"
install >"$temp/out4" 2>&1
expect_eq "exit status under a folder others may change" 1 "$?"
expect_eq "what it says then" "scripts/install: $stage/opt may be changed by others than root; nothing was installed" \
  "$(cat "$temp/out4")"
expect_false "nothing installed then" test -e "$opt/QBK_MailSender"
chmod 1777 "$stage/opt" # sticky, as /tmp, which a boot empties for anyone to fill again
install >"$temp/out5" 2>&1
expect_eq "exit status under a sticky folder" 1 "$?"
expect_eq "what it says then" "scripts/install: $stage/opt may be changed by others than root; nothing was installed" \
  "$(cat "$temp/out5")"
expect_false "nothing installed under it" test -e "$opt/QBK_MailSender"
chmod 755 "$stage/opt"
install >"$temp/out5" 2>&1
expect_eq "exit status once the folder is mended" 0 "$?" || cat "$temp/out5" >&2

install --uninstall >"$temp/out6" 2>&1
expect_eq "uninstall's exit status" 0 "$?" || cat "$temp/out6" >&2
for name in "${programs[@]}" EvtCol.gif "Help- Torvik Quellbrook.chm"; do
  expect_false "$name removed" test -e "$opt/$name"
done
expect_false "the unit removed" test -e "$unit"
expect_false "the unit disabled" test -L "$stage/etc/systemd/system/multi-user.target.wants/TorvikQBKService.service"
for name in "${data[@]}"; do
  expect_eq "$name kept" "0 $gid 2770" "$(attrs "$opt/$name")"
done
expect_eq "data kept after uninstall" kept "$(cat "$opt/info/CORP/file")"
expect_eq "the key kept after uninstall" "$key" "$(sha256sum <"$stage/etc/torvik-quellbrook/machine.key")"
expect_true "the group kept" grep -q '^torvikqb:' "$stage/etc/group"
install --uninstall >/dev/null 2>&1
expect_eq "a second uninstall's exit status" 0 "$?"

# Only root installs. The other account runs a copy of the scripts it can reach, since the checkout
# may lie in a folder only its owner enters.
chmod 755 "$temp"
mkdir -m 755 "$temp/checkout"
cp -r "$root/scripts" "$temp/checkout/scripts"
chmod -R a+rX "$temp/checkout"
setpriv --reuid=65534 --regid=65534 --clear-groups "$temp/checkout/scripts/install" --prefix "$stage" --from "$bin" \
  >"$temp/out7" 2>&1
expect_eq "exit status for another account" 1 "$?"
expect_eq "what it says to another account" \
  "scripts/install: run it as root; the programs, the group and the service are root's." "$(cat "$temp/out7")"
finish
