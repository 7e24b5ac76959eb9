#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (client, service, the real
# credential store in a private D-Bus session, PostgreSQL in a throw-away
# cluster).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake --preset debug
cmake --build --preset debug -- -j"$(nproc)"
ctest --preset debug -j"$(nproc)" "$@"
