# Shared by the script tests (sourced): each check reports what it expected and counts a failure; a
# command checked by its exit status runs silently. finish ends the test with the verdict.
failures=0

expect_eq() { # WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] && return 0
  printf 'FAILED: %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3" >&2
  failures=$((failures + 1))
  return 1
}

expect_true() { # WHAT COMMAND...
  local what=$1
  shift
  "$@" >/dev/null 2>&1 && return 0
  printf 'FAILED: %s\n' "$what" >&2
  failures=$((failures + 1))
  return 1
}

expect_false() { # WHAT COMMAND...
  local what=$1
  shift
  "$@" >/dev/null 2>&1 || return 0
  printf 'FAILED: %s\n' "$what" >&2
  failures=$((failures + 1))
  return 1
}

finish() {
  [ "$failures" -eq 0 ] && { echo "passed"; exit 0; }
  echo "$failures check(s) failed" >&2
  exit 1
}
