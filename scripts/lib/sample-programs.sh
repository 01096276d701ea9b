# shellcheck shell=bash
# Sourced by scripts/run and its test: how the programs run on the sample domain. The window and the
# launcher (which keeps the scheduler running) get one environment, inside the sample's namespace,
# so that the scheduler finds the same domains, key and locks as the window.
#   TQB_SAMPLE_DIR, TQB_SAMPLE_NETNS as scripts/sample-domain has them.

# The environment, one NAME=VALUE a line: the sample's CA trusted by these processes only; the
# machine key, the service unit and the locks in the sample's folder rather than in /etc and /run.
sample_environment() {
  local dir=$TQB_SAMPLE_DIR
  printf '%s\n' "LDAPTLS_CACERT=$dir/domain/ca/ca.crt" "TORVIKQB_EXTRA_CA=$dir/domain/ca/ca.crt" \
    "TORVIKQB_MACHINE_KEY=$dir/machine.key" "TORVIKQB_UNIT_DIR=$dir/units" "TORVIKQB_LOCK_DIR=$dir/locks"
}

# sample_exec PROGRAM [ARGS...]: runs a program of the sample's program folder in the namespace.
sample_exec() {
  local env_lines
  mapfile -t env_lines < <(sample_environment)
  mkdir -p "$TQB_SAMPLE_DIR/units" "$TQB_SAMPLE_DIR/locks"
  chmod 700 "$TQB_SAMPLE_DIR/locks"
  ip netns exec "$TQB_SAMPLE_NETNS" env "${env_lines[@]}" "$@"
}

# start_sample_scheduler PROGRAM_FOLDER LOG: the launcher in the background; its pid in
# sample_launcher_pid.
start_sample_scheduler() {
  sample_exec "$1/TorvikQBKHelper" >"$2" 2>&1 &
  sample_launcher_pid=$!
}

# sample_schedulers PROGRAM_FOLDER: the pids of that folder's scheduler in the namespace.
sample_schedulers() {
  local pid
  for pid in $(ip netns pids "$TQB_SAMPLE_NETNS" 2>/dev/null); do
    if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$1/TorvikQuellbrookSch" ]; then echo "$pid"; fi
  done
}

# stop_sample_scheduler PROGRAM_FOLDER: stops the launcher, then the scheduler it started, which
# outlives it (a service's unit stops both).
stop_sample_scheduler() {
  local pids
  if [ -n "${sample_launcher_pid:-}" ]; then
    kill -TERM "$sample_launcher_pid" 2>/dev/null || true
    wait "$sample_launcher_pid" 2>/dev/null || true
    sample_launcher_pid=
  fi
  pids=$(sample_schedulers "$1")
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086
  kill -TERM $pids 2>/dev/null || true
  # A stop is obeyed within 10 s, whatever the scheduler is at.
  for _ in $(seq 100); do
    [ -z "$(sample_schedulers "$1")" ] && return 0
    sleep 0.1
  done
}
