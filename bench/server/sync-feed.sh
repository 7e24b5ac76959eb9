#!/usr/bin/env bash
# What a client that works without the service costs the service: starts
# brivane-server (SQLite in a temporary data dir, or the database in
# $BRIVANE_TEST_DATABASE), seeds one account through the API with
# $PROJECTS projects, $TRANSACTIONS transactions and $LOGS work logs, then
#   - reads the whole changes feed from 0 in pages of 1000 (a first start),
#   - makes one change through another sign-in of the account and compares
#     the changes answer after it with the four lists,
#   - times both with hyperfine (one curl each: TLS handshake included),
#   - sends $QUEUE creations with an Idempotency-Key over one kept-alive
#     connection (a queue replayed), then the same ones again (every one a
#     repeat, as after a lost answer).
# Usage: sync-feed.sh SERVER_BINARY
set -euo pipefail
BIN=$1
PROJECTS=${PROJECTS:-50}
TRANSACTIONS=${TRANSACTIONS:-10000}
LOGS=${LOGS:-2000}
QUEUE=${QUEUE:-500}

DIR=$(mktemp -d /tmp/brivane-sync-bench.XXXXXX)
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
CA=$DIR/data/tls/ca.pem
CURL=(curl -sS --fail --cacert "$CA" -H 'Content-Type: application/json')

EMAIL="sync.$$@example.com"
"${CURL[@]}" -X POST "$BASE/register" -d "{\"email\":\"$EMAIL\",\"password\":\"benchmark\"}" >/dev/null
signIn() {
  "${CURL[@]}" -X POST "$BASE/login" -d "{\"email\":\"$EMAIL\",\"password\":\"benchmark\"}" |
    sed -n 's/.*"token":"\([^"]*\)".*/\1/p'
}
AUTH="Authorization: Bearer $(signIn)"
OTHER="Authorization: Bearer $(signIn)"

# Requests over one kept-alive connection, from a curl config file (too
# many for a command line): request FILE AUTH METHOD PATH BODY [KEY].
request() {
  local file=$1 auth=$2 method=$3 path=$4 body=$5 key=${6:-}
  [ -s "$file" ] && echo next >>"$file"
  {
    echo "silent"; echo "show-error"; echo "fail"; echo "output = \"/dev/null\""; echo "cacert = \"$CA\""
    echo "header = \"Content-Type: application/json\""; echo "header = \"$auth\""
    [ -n "$key" ] && echo "header = \"Idempotency-Key: $key\""
    echo "request = \"$method\""; echo "url = \"$BASE$path\""; echo "data = \"${body//\"/\\\"}\""
  } >>"$file"
}
for i in $(seq "$PROJECTS"); do
  request "$DIR/projects.cfg" "$AUTH" POST /projects \
    "{\"name\":\"Project $i\",\"client_id\":null,\"status\":\"Active\",\"fields\":[{\"key\":\"hourly_rate\",\"value\":50}]}"
done
curl -K "$DIR/projects.cfg"
mapfile -t PIDS < <("${CURL[@]}" -H "$AUTH" "$BASE/projects/" | jq '.data[].id')
for i in $(seq "$TRANSACTIONS"); do
  request "$DIR/seed.cfg" "$AUTH" POST /transactions \
    "{\"price\":$(( (i % 7 == 0 ? -1 : 1) * (i * 37 % 5000) )).5,\"currency_id\":$(( i % 3 + 1 )),\"project_id\":${PIDS[i % PROJECTS]},\"status\":\"Paid\",\"date\":\"2024-$(( i % 12 + 1 ))-$(( i % 28 + 1 ))\",\"fields\":[{\"key\":\"name\",\"value\":\"Invoice $i\"}]}"
done
for i in $(seq "$LOGS"); do
  request "$DIR/seed.cfg" "$AUTH" POST /logs \
    "{\"project_id\":${PIDS[i % PROJECTS]},\"second\":$(( 60 + i % 7200 )),\"date\":\"2024-$(( i % 12 + 1 ))-$(( i % 28 + 1 ))\",\"title\":\"Work $i\"}"
done
curl -K "$DIR/seed.cfg"

# A first start: the whole feed, page by page.
SINCE=0 PAGES=0 FEED_BYTES=0 ENTRIES=0
START=$(date +%s.%N)
while :; do
  "${CURL[@]}" -H "$AUTH" "$BASE/changes?since=$SINCE&limit=1000" >"$DIR/page"
  PAGES=$((PAGES + 1))
  FEED_BYTES=$((FEED_BYTES + $(wc -c <"$DIR/page")))
  ENTRIES=$((ENTRIES + $(jq '.data.changes | length' "$DIR/page")))
  SINCE=$(jq '.data.revision' "$DIR/page")
  [ "$(jq '.data.more' "$DIR/page")" = true ] || break
done
FEED_SECONDS=$(echo "$(date +%s.%N) - $START" | bc)
echo "== whole feed from 0: $ENTRIES entries, $FEED_BYTES bytes in $PAGES pages, ${FEED_SECONDS}s"

LIST_BYTES=0
for list in clients projects transactions logs; do
  LIST_BYTES=$((LIST_BYTES + $("${CURL[@]}" -H "$AUTH" "$BASE/$list/" | wc -c)))
done
"${CURL[@]}" -H "$OTHER" -X POST "$BASE/transactions" -o /dev/null \
  -d "{\"price\":99.5,\"currency_id\":1,\"project_id\":${PIDS[0]},\"status\":\"Pending\",\"date\":\"2024-03-05\",\"fields\":[{\"key\":\"name\",\"value\":\"From the laptop\"}]}"
CHANGE_BYTES=$("${CURL[@]}" -H "$AUTH" "$BASE/changes?since=$SINCE" | wc -c)
echo "== after one change on another client: the changes answer $CHANGE_BYTES bytes; the four lists $LIST_BYTES bytes"

hyperfine --warmup 3 --runs "${RUNS:-30}" -N \
  -n "changes since the last revision" "curl -sS --fail -o /dev/null --cacert $CA -H '$AUTH' $BASE/changes?since=$SINCE" \
  -n "the four lists" "curl -sS --fail -o /dev/null --cacert $CA -H '$AUTH' $BASE/clients/ $BASE/projects/ $BASE/transactions/ $BASE/logs/"

# A queue of creations, each with its key, then the same queue again.
for i in $(seq "$QUEUE"); do
  request "$DIR/queue.cfg" "$AUTH" POST /logs \
    "{\"project_id\":${PIDS[i % PROJECTS]},\"second\":600,\"date\":\"2024-03-05\",\"title\":\"Queued $i\"}" \
    "$(printf '%08x-0000-4000-8000-%012x' "$$" "$i")"
done
START=$(date +%s.%N)
curl -K "$DIR/queue.cfg"
FIRST=$(echo "$(date +%s.%N) - $START" | bc)
START=$(date +%s.%N)
curl -K "$DIR/queue.cfg"
AGAIN=$(echo "$(date +%s.%N) - $START" | bc)
LOGS_NOW=$("${CURL[@]}" -H "$AUTH" "$BASE/logs/" | jq '.data | length')
echo "== $QUEUE keyed creations over one connection: ${FIRST}s; the same $QUEUE again: ${AGAIN}s; logs now $LOGS_NOW (expected $((LOGS + QUEUE)))"
