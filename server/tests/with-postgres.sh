#!/usr/bin/env bash
# Runs the server test binary ($1, further arguments passed on) against a
# throw-away PostgreSQL 15 cluster in a temporary directory, reached over a
# unix socket only. Any failure to provide PostgreSQL fails the test.
set -euo pipefail

PG_BIN=/usr/lib/postgresql/15/bin
if [ ! -x "$PG_BIN/initdb" ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "with-postgres: installing postgresql from Debian"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends postgresql >/dev/null
  fi
fi
if [ ! -x "$PG_BIN/initdb" ]; then
  echo "with-postgres: PostgreSQL 15 is not installed ($PG_BIN/initdb missing)" >&2
  exit 1
fi

# initdb refuses to run as root: the cluster then belongs to "postgres".
AS=()
if [ "$(id -u)" -eq 0 ]; then
  AS=(runuser -u postgres --)
fi

DIR=$(mktemp -d /tmp/brivane-pg.XXXXXX)
chmod 755 "$DIR"
[ ${#AS[@]} -gt 0 ] && chown postgres "$DIR"
cleanup() {
  "${AS[@]}" "$PG_BIN/pg_ctl" -D "$DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$DIR"
}
trap cleanup EXIT

"${AS[@]}" "$PG_BIN/initdb" -D "$DIR/data" -U brivane -A trust -E UTF8 --no-sync >"$DIR/initdb.log" 2>&1 ||
  { cat "$DIR/initdb.log" >&2; echo "with-postgres: initdb failed" >&2; exit 1; }
"${AS[@]}" "$PG_BIN/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -w -t 60 \
  -o "-c listen_addresses='' -k $DIR -p 5432 -c fsync=off -c max_connections=200" start >/dev/null ||
  { cat "$DIR/server.log" >&2; echo "with-postgres: the cluster did not start" >&2; exit 1; }
"${AS[@]}" "$PG_BIN/createdb" -h "$DIR" -p 5432 -U brivane brivane_test

export BRIVANE_TEST_DATABASE="postgresql:dbname=brivane_test host=$DIR port=5432 user=brivane"
# What a test needs to restart the cluster under the servers it runs:
#   $BRIVANE_TEST_PG_CTL -D "$BRIVANE_TEST_PG_DATA" -l "$BRIVANE_TEST_PG_LOG" -w -m fast restart
# (pg_ctl keeps the options the cluster was started with).
export BRIVANE_TEST_PG_CTL="${AS[*]}${AS:+ }$PG_BIN/pg_ctl"
export BRIVANE_TEST_PG_DATA="$DIR/data"
export BRIVANE_TEST_PG_LOG="$DIR/server.log"
echo "with-postgres: cluster up in $DIR"
"$@"
