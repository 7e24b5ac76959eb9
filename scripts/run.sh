#!/usr/bin/env bash
# Installs what is missing, builds the release, starts brivane-server on
# loopback with an SQLite database in ~/.local/share/brivane-server and opens
# Brivane against it. Stopping Brivane stops the local service too.
set -euo pipefail
cd "$(dirname "$0")/.."

DATA_DIR="${BRIVANE_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/brivane-server}"
LISTEN="${BRIVANE_LISTEN:-127.0.0.1:8443}"

./scripts/install-deps.sh
cmake --preset release -DBRIVANE_API_BASE_URL="https://${LISTEN}/api" -DBRIVANE_EXTRA_CA_CERT="${DATA_DIR}/tls/ca.pem"
# The programs only: the release tree also holds the tests that run against this very build.
cmake --build --preset release --target Brivane brivane-server -- -j"$(nproc)"

SERVER=build/release/server/brivane-server
APP=build/release/host/Brivane
server_pid=""
cleanup() { if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT

if [ -x "$SERVER" ]; then
  mkdir -p "$DATA_DIR"
  "$SERVER" --listen "$LISTEN" --data-dir "$DATA_DIR" &
  server_pid=$!
  # Wait until the service answers (it makes its certificate authority on the first start).
  for _ in $(seq 1 50); do
    if [ -f "$DATA_DIR/tls/ca.pem" ] && curl -fsS --cacert "$DATA_DIR/tls/ca.pem" "https://${LISTEN}/api/configs" >/dev/null 2>&1; then
      break
    fi
    sleep 0.2
  done
  echo "brivane-server is listening on https://${LISTEN}/api (data in ${DATA_DIR})"
fi

if [ -x "$APP" ]; then
  "$APP" "$@"
else
  echo "The desktop program is not built yet; the service keeps running until Ctrl+C."
  [ -n "$server_pid" ] && wait "$server_pid"
fi
