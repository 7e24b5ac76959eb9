#!/usr/bin/env bash
# CPU time brivane-server spends per answer of the 1,000-transaction list
# (TLS and network included): the process's user + system time from
# /proc/PID/stat around a wrk run, divided by the answers wrk received. Once
# with the list kept in memory, once on an instance without a cache (every
# answer read from the database), both on one database.
#
#   bench/server/cpu-per-answer.sh build/release/server/brivane-server
#
# DURATION (10s), CONNECTIONS (1) and TRANSACTIONS (1000) override the defaults.
set -euo pipefail
BIN=$(realpath "$1")
DURATION=${DURATION:-10s}
CONNECTIONS=${CONNECTIONS:-1}
TRANSACTIONS=${TRANSACTIONS:-1000}
DIR=$(mktemp -d /tmp/brivane-cpu.XXXXXX)
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill $p 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$DIR"' EXIT

start() { # name [options...]: starts an instance on the shared data directory
  local name=$1
  shift
  "$BIN" --listen 127.0.0.1:0 --data-dir "$DIR/data" --log-level warn "$@" >"$DIR/$name.out" 2>"$DIR/$name.err" &
  PIDS+=($!)
  eval "${name}_PID=$!"
  for _ in $(seq 300); do grep -q "listening on" "$DIR/$name.out" 2>/dev/null && break; sleep 0.1; done
  eval "${name}_BASE=$(sed -n 's/^brivane-server listening on \(.*\)$/\1/p' "$DIR/$name.out")"
}
start kept
CA="$DIR/data/tls/ca.pem"
CURL=(curl -sS --fail --cacert "$CA" -H 'Content-Type: application/json')
"${CURL[@]}" -X POST "$kept_BASE/register" -d '{"email":"cpu@example.com","password":"benchmark"}' >/dev/null
TOKEN=$("${CURL[@]}" -X POST "$kept_BASE/login" -d '{"email":"cpu@example.com","password":"benchmark"}' |
  sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
AUTH="Authorization: Bearer $TOKEN"
PROJECT=$("${CURL[@]}" -H "$AUTH" -X POST "$kept_BASE/projects" \
  -d '{"name":"Benchmark","client_id":null,"status":"Active","fields":[{"key":"hourly_rate","value":50},{"key":"currency_symbol","value":"$"}]}' |
  sed -n 's/^{"data":{"id":\([0-9]*\),.*/\1/p')
REQS=()
for i in $(seq "$TRANSACTIONS"); do
  REQS+=(--next -sS --fail -o /dev/null --cacert "$CA" -H 'Content-Type: application/json' -H "$AUTH"
    -X POST "$kept_BASE/transactions"
    -d "{\"price\":$(( (i % 7 == 0 ? -1 : 1) * (i * 37 % 5000) )).5,\"currency_id\":$(( i % 3 + 1 )),\"project_id\":$PROJECT,\"status\":\"Paid\",\"date\":\"2024-$(( i % 12 + 1 ))-$(( i % 28 + 1 ))\",\"fields\":[{\"key\":\"name\",\"value\":\"Invoice $i\"}]}")
done
curl "${REQS[@]}"
start fresh --list-cache 0

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
measure() { # label pid base
  local t0 t1 out n
  t0=$(ticks "$2")
  out=$(wrk -t1 -c"$CONNECTIONS" -d"$DURATION" -H "$AUTH" "$3/transactions/")
  t1=$(ticks "$2")
  n=$(awk '/requests in/ { print $1 }' <<<"$out")
  awk -v l="$1" -v n="$n" -v t="$((t1 - t0))" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%s: %d answers, %.2f ms of CPU each\n", l, n, t * 1000 / hz / n }'
}
echo "# $(date -u +%FT%TZ) load $(cut -d' ' -f1-3 /proc/loadavg); $CONNECTIONS connection(s), $DURATION"
measure "list kept" "$kept_PID" "$kept_BASE"
measure "read afresh" "$fresh_PID" "$fresh_BASE"
