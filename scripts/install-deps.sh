#!/usr/bin/env bash
# Installs every Debian 12 package Brivane needs to build, run and test.
# Does nothing (no apt-get call at all) when they are all present already.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev ccache
  # client: Qt 6.4 and friends
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-svg-dev qt6-lottie-dev qt6-qpa-plugins qt6-l10n-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-window qml6-module-qtquick-layouts qml6-module-qtqml-workerscript
  qml6-module-qtquick-dialogs qml6-module-qttest qml6-module-qt-labs-lottieqt
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qt-labs-platform
  qtkeychain-qt6-dev qcoro-qt6-dev libicu-dev fonts-inter
  libxss-dev
  # report workbooks
  libxlsxwriter-dev
  # idle time from Wayland compositors (ext-idle-notify-v1)
  libwayland-dev wayland-protocols qt6-base-private-dev
  # regenerating the artwork in assets/src
  librsvg2-bin qml-qt6
  # server
  libboost1.81-dev libboost-json1.81-dev libsoci-dev libsodium-dev libssl-dev libsqlite3-dev libpq-dev
  sqlite3
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev dbus dbus-x11 gnome-keyring xvfb xauth
  poppler-utils unzip hyperfine wrk postgresql openssl curl python3-aiosmtpd nginx-light systemd dpkg-dev
  # the journey driven through the accessibility bus, as a screen reader drives it
  at-spi2-core python3-pyatspi
  # CPack's Debian generator reads the binaries' types with file(1)
  file python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
