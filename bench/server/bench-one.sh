#!/usr/bin/env bash
# Load-tests one running brivane-server with wrk: starts it (SQLite in a
# temporary data dir, or the database in $BRIVANE_TEST_DATABASE), seeds one
# user with 1,000 transactions through the API, then measures
#   GET /api/transactions/  (signed in, 1,000 records with nested currency and project)
#   GET /api/currencies/    (public reference data)
# Usage: bench-one.sh SERVER_BINARY LABEL
set -euo pipefail
BIN=$1
LABEL=$2
DURATION=${DURATION:-20s}
CONNECTIONS=${CONNECTIONS:-16}
THREADS=${THREADS:-2}
TRANSACTIONS=${TRANSACTIONS:-1000}

DIR=$(mktemp -d /tmp/brivane-bench.XXXXXX)
ARGS=(--listen 127.0.0.1:0 --data-dir "$DIR/data" --log-level warn)
if [ -n "${BRIVANE_TEST_DATABASE:-}" ]; then
  ARGS+=(--database "$BRIVANE_TEST_DATABASE")
fi
"$BIN" "${ARGS[@]}" >"$DIR/stdout" 2>"$DIR/stderr" &
PID=$!
trap 'kill $PID 2>/dev/null || true; wait $PID 2>/dev/null || true; rm -rf "$DIR"' EXIT

for _ in $(seq 100); do
  grep -q "listening on" "$DIR/stdout" 2>/dev/null && break
  sleep 0.1
done
BASE=$(sed -n 's/^brivane-server listening on \(.*\)$/\1/p' "$DIR/stdout")
[ -n "$BASE" ] || { cat "$DIR/stderr" >&2; echo "server did not start" >&2; exit 1; }
CURL=(curl -sS --fail --cacert "$DIR/data/tls/ca.pem" -H 'Content-Type: application/json')

EMAIL="bench.$$@example.com"
"${CURL[@]}" -X POST "$BASE/register" -d "{\"email\":\"$EMAIL\",\"password\":\"benchmark\"}" >/dev/null
TOKEN=$("${CURL[@]}" -X POST "$BASE/login" -d "{\"email\":\"$EMAIL\",\"password\":\"benchmark\"}" |
  sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
AUTH="Authorization: Bearer $TOKEN"
PROJECT=$("${CURL[@]}" -H "$AUTH" -X POST "$BASE/projects" \
  -d '{"name":"Benchmark","client_id":null,"status":"Active","fields":[{"key":"hourly_rate","value":50},{"key":"currency_symbol","value":"$"}]}' |
  sed -n 's/^{"data":{"id":\([0-9]*\),.*/\1/p')

# Seed over one kept-alive connection: curl sends every request given after --next.
REQS=()
for i in $(seq "$TRANSACTIONS"); do
  REQS+=(--next -sS --fail -o /dev/null --cacert "$DIR/data/tls/ca.pem" -H 'Content-Type: application/json' -H "$AUTH"
    -X POST "$BASE/transactions"
    -d "{\"price\":$(( (i % 7 == 0 ? -1 : 1) * (i * 37 % 5000) )).5,\"currency_id\":$(( i % 3 + 1 )),\"project_id\":$PROJECT,\"status\":\"Paid\",\"date\":\"2024-$(( i % 12 + 1 ))-$(( i % 28 + 1 ))\",\"fields\":[{\"key\":\"name\",\"value\":\"Invoice $i\"}]}")
done
curl "${REQS[@]}"
COUNT=$("${CURL[@]}" -H "$AUTH" "$BASE/transactions/" | grep -o '"type"' | wc -l)
BYTES=$("${CURL[@]}" -H "$AUTH" "$BASE/transactions/" | wc -c)
echo "== $LABEL: $COUNT transactions seeded; GET /api/transactions/ answers $BYTES bytes"

echo "-- $LABEL GET /api/transactions/ (wrk -t$THREADS -c$CONNECTIONS -d$DURATION)"
wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" --latency -H "$AUTH" "$BASE/transactions/"
echo "-- $LABEL GET /api/currencies/ (wrk -t$THREADS -c$CONNECTIONS -d$DURATION)"
wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" --latency "$BASE/currencies/"
