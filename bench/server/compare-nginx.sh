#!/usr/bin/env bash
# brivane-server against nginx serving the very same bytes as static files
# over TLS, side by side in one run: the list of 1,000 transactions and the
# currency list. The ratio (nginx requests/s over brivane-server requests/s)
# says how much the server spends beyond sending bytes over TLS.
#
# Two instances of the server share one database: one as configured by
# default, which answers an unchanged list from memory ("kept"), and one with
# --list-cache 0, which reads every answer from the database as it must for
# the first read after a write ("read afresh"). With OLD=<another
# brivane-server binary>, that build is measured in the same run too (its own
# data directory, seeded the same way), for a before/after comparison.
#
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIVANE_BUILD_CLIENT=OFF -DBRIVANE_BUILD_TESTS=OFF
#   ninja -C build/release -j2 brivane-server
#   bench/server/compare-nginx.sh build/release/server/brivane-server
#   OLD=path/to/older/brivane-server bench/server/compare-nginx.sh build/release/server/brivane-server
#
# DURATION (60s), CONNECTIONS (64), THREADS (2) and TRANSACTIONS (1000)
# override the defaults. Needs wrk, curl and nginx (Debian's nginx-light).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BIN=$(realpath "${1:-$ROOT/build/release/server/brivane-server}")
OLD_BIN=${OLD:+$(realpath "$OLD")}
DURATION=${DURATION:-60s}
CONNECTIONS=${CONNECTIONS:-64}
THREADS=${THREADS:-2}
TRANSACTIONS=${TRANSACTIONS:-1000}
NGINX=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$BIN" ] || { echo "no server binary at $BIN" >&2; exit 1; }
[ -z "$OLD_BIN" ] || [ -x "$OLD_BIN" ] || { echo "no server binary at $OLD_BIN" >&2; exit 1; }
[ -x "$NGINX" ] || { echo "nginx is not installed (apt-get install nginx-light)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is not installed" >&2; exit 1; }

DIR=$(mktemp -d /tmp/brivane-vs-nginx.XXXXXX)
chmod 755 "$DIR"
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill $p 2>/dev/null || true; done; wait 2>/dev/null || true; rm -rf "$DIR"' EXIT

start() { # binary data-dir name [options...]: sets STARTED to the server's base address
  local bin=$1 data=$2 name=$3
  shift 3
  "$bin" --listen 127.0.0.1:0 --data-dir "$data" --log-level warn "$@" >"$DIR/$name.out" 2>"$DIR/$name.err" &
  PIDS+=($!) # (not in a subshell, so that the trap stops it)
  for _ in $(seq 300); do grep -q "listening on" "$DIR/$name.out" 2>/dev/null && break; sleep 0.1; done
  STARTED=$(sed -n 's/^brivane-server listening on \(.*\)$/\1/p' "$DIR/$name.out")
  [ -n "$STARTED" ] || { cat "$DIR/$name.err" >&2; exit 1; }
}

seed() { # base-address data-dir: one user with TRANSACTIONS transactions; prints the token
  local base=$1 ca=$2/tls/ca.pem
  local curl=(curl -sS --fail --cacert "$ca" -H 'Content-Type: application/json')
  local email="bench.$$.$RANDOM@example.com" token project
  "${curl[@]}" -X POST "$base/register" -d "{\"email\":\"$email\",\"password\":\"benchmark\"}" >/dev/null
  token=$("${curl[@]}" -X POST "$base/login" -d "{\"email\":\"$email\",\"password\":\"benchmark\"}" |
    sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
  project=$("${curl[@]}" -H "Authorization: Bearer $token" -X POST "$base/projects" \
    -d '{"name":"Benchmark","client_id":null,"status":"Active","fields":[{"key":"hourly_rate","value":50},{"key":"currency_symbol","value":"$"}]}' |
    sed -n 's/^{"data":{"id":\([0-9]*\),.*/\1/p')
  local reqs=()
  for i in $(seq "$TRANSACTIONS"); do
    reqs+=(--next -sS --fail -o /dev/null --cacert "$ca" -H 'Content-Type: application/json' -H "Authorization: Bearer $token"
      -X POST "$base/transactions"
      -d "{\"price\":$(( (i % 7 == 0 ? -1 : 1) * (i * 37 % 5000) )).5,\"currency_id\":$(( i % 3 + 1 )),\"project_id\":$project,\"status\":\"Paid\",\"date\":\"2024-$(( i % 12 + 1 ))-$(( i % 28 + 1 ))\",\"fields\":[{\"key\":\"name\",\"value\":\"Invoice $i\"}]}")
  done
  curl "${reqs[@]}"
  echo "$token"
}

start "$BIN" "$DIR/data" kept
BASE=$STARTED
CA="$DIR/data/tls/ca.pem"
TOKEN=$(seed "$BASE" "$DIR/data")
AUTH="Authorization: Bearer $TOKEN"
# The second instance on the same database and certificate, without a cache.
start "$BIN" "$DIR/data" fresh --list-cache 0
FRESH=$STARTED
if [ -n "$OLD_BIN" ]; then
  start "$OLD_BIN" "$DIR/old" old
  OLD_BASE=$STARTED
  OLD_TOKEN=$(seed "$OLD_BASE" "$DIR/old")
fi

# The same bytes, for nginx.
mkdir -p "$DIR/www/api/transactions" "$DIR/www/api/currencies"
CURL=(curl -sS --fail --cacert "$CA")
"${CURL[@]}" -H "$AUTH" "$BASE/transactions/" >"$DIR/www/api/transactions/index.json"
"${CURL[@]}" "$BASE/currencies/" >"$DIR/www/api/currencies/index.json"
cmp <("${CURL[@]}" -H "$AUTH" "$FRESH/transactions/") "$DIR/www/api/transactions/index.json"
chmod -R a+rX "$DIR/www"
NPORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$DIR/nginx.conf" <<CONF
worker_processes 2;
pid $DIR/nginx.pid;
error_log $DIR/nginx-error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  server {
    listen 127.0.0.1:$NPORT ssl;
    ssl_certificate $DIR/data/tls/server.pem;
    ssl_certificate_key $DIR/data/tls/server-key.pem;
    ssl_protocols TLSv1.2 TLSv1.3;
    keepalive_requests 1000000;
    root $DIR/www;
    index index.json;
    default_type application/json;
    add_header Cache-Control no-store;
  }
}
CONF
"$NGINX" -p "$DIR" -c "$DIR/nginx.conf" -g 'daemon off;' &
PIDS+=($!)
NBASE="https://127.0.0.1:$NPORT/api"
for _ in $(seq 100); do "${CURL[@]}" -o /dev/null "$NBASE/currencies/" 2>/dev/null && break; sleep 0.1; done
cmp <("${CURL[@]}" "$NBASE/transactions/") "$DIR/www/api/transactions/index.json"

echo "# $(date -u +%FT%TZ) $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $TRANSACTIONS transactions = $(wc -c <"$DIR/www/api/transactions/index.json") bytes"
run() { # url connections duration server endpoint [auth]
  local t=$THREADS out
  [ "$2" -lt "$t" ] && t=$2
  out=$(wrk -t"$t" -c"$2" -d"$3" --latency -H "${6:-$AUTH}" "$1")
  local rps p50 p99 errors
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p50=$(awk '$1=="50%" {print $2}' <<<"$out")
  p99=$(awk '$1=="99%" {print $2}' <<<"$out")
  errors=$(grep -E "Socket errors|Non-2xx" <<<"$out" | tr '\n' ' ' || true)
  echo "| $4 | $5 | $2 | $rps | $p50 | $p99 | ${errors:-0} |"
}
echo "| Server | Endpoint | Connections | Requests/s | p50 | p99 | Errors |"
echo "|---|---|---|---|---|---|---|"
for c in 1 "$CONNECTIONS"; do
  d=$DURATION; [ "$c" -eq 1 ] && d=10s
  run "$BASE/transactions/" "$c" "$d" "brivane-server, list kept" "GET /api/transactions/"
  run "$FRESH/transactions/" "$c" "$d" "brivane-server, read afresh" "GET /api/transactions/"
  [ -z "$OLD_BIN" ] || run "$OLD_BASE/transactions/" "$c" "$d" "older brivane-server" "GET /api/transactions/" "Authorization: Bearer $OLD_TOKEN"
  run "$NBASE/transactions/" "$c" "$d" "nginx (static)" "GET /api/transactions/"
  run "$BASE/currencies/" "$c" "$d" "brivane-server" "GET /api/currencies/"
  [ -z "$OLD_BIN" ] || run "$OLD_BASE/currencies/" "$c" "$d" "older brivane-server" "GET /api/currencies/"
  run "$NBASE/currencies/" "$c" "$d" "nginx (static)" "GET /api/currencies/"
done
echo "# load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
