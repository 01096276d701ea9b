#!/usr/bin/env bash
# alert-engine-bench.sh BUILD_DIR [N]: tqb_engine_bench over the query benchmark's domain of N bulk
# users (default 5000), with the test mail server, so that the passes send their mails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
TQB_BENCH_SMTP=1 exec "$here/account-query-bench.sh" "$1" "${2:-5000}" tqb_engine_bench
