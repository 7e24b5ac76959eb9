#!/usr/bin/env bash
# Peak resident memory (VmHWM) of Brivane against the minimal Qt Quick window:
# the bare window at its first frame, Brivane at the first frame of "/auth",
# and Brivane on the example-mode dashboard once its charts (built after the
# first frame) have been drawn too. Each is started RUNS times (default 10);
# the median is printed, in MiB. Usage: run-memory-bench.sh <build-dir>.
set -euo pipefail
build="${1:?build directory}"
probe="$build/host/bench/brivane_startup_probe"
floor="$build/host/bench/minimal_quick_window"
runs="${RUNS:-10}"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config/Brivane" "$home/run"
chmod 700 "$home/run"
printf '[General]\nseen=false\n' > "$home/.config/Brivane/Brivane.conf"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" QT_QUICK_BACKEND="${QT_QUICK_BACKEND:-software}"

# median_kib <command...>: the median of the VmHWM figures (KiB) it prints.
median_kib() {
    for _ in $(seq "$runs"); do "$@" --hwm 2>/dev/null; done | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

floor_kib=$(median_kib "$floor")
auth_kib=$(median_kib "$probe")
dashboard_kib=$(median_kib "$probe" --dashboard --settled)

printf '| Program | VmHWM [MiB] | Over the bare window [MiB] |\n|:---|---:|---:|\n'
for row in "minimal Qt Quick window:$floor_kib" "Brivane, first frame of /auth:$auth_kib" \
           "Brivane, example dashboard with its charts drawn:$dashboard_kib"; do
    name="${row%%:*}" kib="${row##*:}"
    awk -v n="$name" -v k="$kib" -v f="$floor_kib" 'BEGIN { printf "| %s | %.1f | %+.1f |\n", n, k / 1024, (k - f) / 1024 }'
done
