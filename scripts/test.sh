#!/usr/bin/env bash
# Installs what is missing, then builds and tests two ways:
#   release       the build run.sh and the packages ship: the window journeys and screens,
#                 the controllers, the client's network and end-to-end tests (ctest label
#                 "shipped") and the packages themselves (label "packaging");
#   release-asan  the same optimisation with AddressSanitizer and UndefinedBehaviorSanitizer:
#                 every test (client, service, the real credential store in a private D-Bus
#                 session, PostgreSQL in a throw-away cluster), so lifetimes that only the
#                 optimiser exposes (objects and temporaries held across co_await) show.
# The -O0 "debug" preset is the developers' quick loop; it adds nothing a test run would
# catch that the optimised sanitizer run misses, and a third tree would double the time.
# Every run goes ahead when an earlier one failed; the exit status says whether all passed.
# Extra arguments go to every ctest call (e.g. -R desktop.).
set -uo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh || exit 1
JOBS=$(nproc)
failed=()

# The two trees compile mostly the same sources: ccache (installed above)
# shares their objects, and keying it on paths below this checkout lets a
# fresh clone elsewhere reuse what an earlier one compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"

run() {
  local preset=$1 target=$2
  shift 2
  local started=$SECONDS built
  echo "== ${preset}: configure, build (${target}), test"
  if cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" --target "$target" -- -j"$JOBS"; then
    built=$SECONDS
    ctest --preset "$preset" -j"$JOBS" "$@" || failed+=("$preset")
    echo "== ${preset}: built in $((built - started)) s, tested in $((SECONDS - built)) s"
  else
    failed+=("$preset (build)")
  fi
}

run release shipped_tests "$@"
run release-asan all "$@"

if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: failed in ${failed[*]}"
  exit 1
fi
echo "test.sh: every run passed (release, release-asan)"
