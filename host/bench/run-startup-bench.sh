#!/usr/bin/env bash
# Times Brivane's start-up to its first frame against a minimal Qt Quick
# window, all in one hyperfine run: the window's first frame (the start
# screen), the first frame of "/auth" and the first frame of the dashboard in
# example mode. Usage: run-startup-bench.sh
# <build-dir> (a Release build configured with -DBRIVANE_BUILD_BENCHMARKS=ON).
set -euo pipefail
build="${1:?build directory}"
probe="$build/host/bench/brivane_startup_probe"
floor="$build/host/bench/minimal_quick_window"

# A machine that has run Brivane before and never signed in: "seen" is
# false, so the initial route is "/auth". Settings live in a throw-away home.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config/Brivane" "$home/run"
chmod 700 "$home/run"
printf '[General]\nseen=false\n' > "$home/.config/Brivane/Brivane.conf"

export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" QT_QUICK_BACKEND="${QT_QUICK_BACKEND:-software}"

hyperfine --warmup 3 --runs "${RUNS:-30}" --export-markdown "${OUT:-/dev/stdout}" \
    -n "minimal Qt Quick window" "$floor" \
    -n "Brivane to its first frame (the start screen)" "$probe --first-frame" \
    -n "Brivane to first frame of /auth" "$probe" \
    -n "Brivane to first frame of the example dashboard" "$probe --dashboard"
