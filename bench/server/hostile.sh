#!/usr/bin/env bash
# Runs hostile.py (>= 100,000 malformed, oversized, unauthorised and odd
# requests) against a fresh brivane-server, preferably the sanitizer build so
# that memory errors abort it, and checks its log for failures afterwards.
#
#   bench/server/hostile.sh build/debug/server/brivane-server [REQUESTS] [CONNECTIONS]
set -euo pipefail
BIN=$(realpath "$1")
REQUESTS=${2:-100000}
CONNECTIONS=${3:-4}
HERE=$(cd "$(dirname "$0")" && pwd)
DIR=$(mktemp -d /tmp/brivane-hostile.XXXXXX)
# Limits that the run must not trip over, so that the requests reach the handlers.
BRIVANE_AUTH_RATE_LIMIT=1000000 BRIVANE_MAX_CONNECTIONS_PER_ADDRESS=1000 BRIVANE_EXPORT_RATE_LIMIT=1000000 \
BRIVANE_ARGON2_MEMORY=19 BRIVANE_ARGON2_ITERATIONS=2 \
  "$BIN" --listen 127.0.0.1:0 --data-dir "$DIR/data" --log-level warn >"$DIR/stdout" 2>"$DIR/stderr" &
PID=$!
trap 'kill $PID 2>/dev/null || true; wait $PID 2>/dev/null || true; rm -rf "$DIR"' EXIT
for _ in $(seq 300); do grep -q "listening on" "$DIR/stdout" 2>/dev/null && break; sleep 0.1; done
BASE=$(sed -n 's/^brivane-server listening on \(.*\)$/\1/p' "$DIR/stdout")
CA="$DIR/data/tls/ca.pem"
curl -sS --fail --cacert "$CA" -X POST "$BASE/register" -d '{"email":"hostile@example.com","password":"hostile1"}' >/dev/null
TOKEN=$(curl -sS --fail --cacert "$CA" -X POST "$BASE/login" -d '{"email":"hostile@example.com","password":"hostile1"}' |
  sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
status=0
python3 "$HERE/hostile.py" "$BASE" "$CA" "$TOKEN" "$REQUESTS" "$CONNECTIONS" || status=$?
kill -TERM $PID
wait $PID || { echo "the server exited with $?" >&2; status=1; }
if grep -E "error|AddressSanitizer|runtime error" "$DIR/stderr"; then status=1; fi
echo "server log: $(wc -l <"$DIR/stderr") lines, $(grep -c ' warn ' "$DIR/stderr" || true) warnings"
exit $status
