#!/usr/bin/env bash
# The install test run from a copy of the checkout (its scripts and the resources they install) in a
# folder of mode 0700.
# Arguments: the checkout, the build's bin/ folder.
set -uo pipefail
checkout=$1
bin=$2
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
chmod 700 "$private"
mkdir -p "$private/tests" "$private/src/TorvikQuellbrook"
cp -r "$checkout/scripts" "$private/scripts"
cp -r "$checkout/tests/scripts" "$private/tests/scripts"
cp -r "$checkout/src/TorvikQuellbrook/res" "$private/src/TorvikQuellbrook/res"
bash "$private/tests/scripts/install-test.sh" "$bin"
