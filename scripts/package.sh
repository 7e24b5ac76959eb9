#!/usr/bin/env bash
# Builds the two Debian packages from the release preset:
#   build/release/packages/brivane_<version>-<build>_amd64.deb         desktop program
#   build/release/packages/brivane-server_<version>-<build>_amd64.deb  service
# BRIVANE_BUILD_NUMBER (default 1) becomes the Debian revision and the build
# number the client reports to the update check.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT"
# On a fresh Debian 12 this brings the compilers, Qt, the server's libraries
# and dpkg-dev (for the dependency scan); otherwise it does nothing.
./scripts/install-deps.sh
JOBS=${JOBS:-$(nproc)}
cmake --preset release -DBRIVANE_BUILD_NUMBER="${BRIVANE_BUILD_NUMBER:-1}"
cmake --build --preset release -- -j"$JOBS"
rm -rf build/release/packages
(cd build/release && cpack -G DEB -B "$ROOT/build/release/packages")
rm -rf build/release/packages/_CPack_Packages
for deb in build/release/packages/*.deb; do
  echo "$deb: $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)"
done
