#!/usr/bin/env bash
# brivane-server load benchmark: wrk against GET /api/transactions/ (a user
# with 1,000 transactions) and GET /api/currencies/, on SQLite and on a
# throw-away PostgreSQL 15 cluster. Results go to docs/PERFORMANCE.md.
#
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIVANE_BUILD_CLIENT=OFF -DBRIVANE_BUILD_TESTS=OFF
#   ninja -C build/release -j2 brivane-server
#   bench/server/run.sh build/release/server/brivane-server
#
# DURATION, CONNECTIONS, THREADS and TRANSACTIONS override the defaults
# (20s, 16, 2, 1000).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BIN=$(realpath "${1:-$ROOT/build/release/server/brivane-server}")
[ -x "$BIN" ] || { echo "no server binary at $BIN (build the release preset first)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is not installed (apt-get install wrk)" >&2; exit 1; }

echo "# $(date -u +%FT%TZ) $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
unset BRIVANE_TEST_DATABASE
"$HERE/bench-one.sh" "$BIN" SQLite
"$ROOT/server/tests/with-postgres.sh" "$HERE/bench-one.sh" "$BIN" PostgreSQL
