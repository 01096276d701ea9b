#!/usr/bin/env bash
# scripts/run without a display says so and ends before it installs, builds or starts anything.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$here/assert.sh"

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
netns=tqbnodisplay$$

for args in "" "--fresh" "--no-sample" "--fresh --unknown-switch"; do
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY TQB_SAMPLE_DIR="$temp/sample" TQB_SAMPLE_NETNS="$netns" \
    "$root/scripts/run" $args >"$temp/out" 2>"$temp/err"
  rc=$?
  expect_eq "exit status of scripts/run $args" 1 "$rc"
  expect_eq "what scripts/run $args says" \
    "scripts/run: no display; start it from a desktop session (or under xvfb-run)." "$(cat "$temp/err")"
  expect_eq "standard output of scripts/run $args" "" "$(cat "$temp/out")"
  expect_true "scripts/run $args made no sample folder" test ! -e "$temp/sample"
  expect_true "scripts/run $args made no namespace" test ! -e "/run/netns/$netns"
done
finish
