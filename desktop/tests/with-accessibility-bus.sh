#!/usr/bin/env bash
# Runs a command as a screen reader's user runs the program: an X display of
# its own (Xvfb), a private D-Bus session with the accessibility bus
# (at-spi-bus-launcher, which starts at-spi2-registryd) and gnome-keyring's
# Secret Service unlocked in a fresh home, so the program keeps its
# credentials in the real store.
set -euo pipefail
for tool in dbus-run-session gnome-keyring-daemon Xvfb /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "with-accessibility-bus: $tool is required" >&2; exit 1; }
done
home=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Xvfb names the display it took on the descriptor given.
mkfifo "$home/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$home/display" >"$home/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display <"$home/display" || { cat "$home/xvfb.log" >&2; echo "with-accessibility-bus: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"

dbus-run-session -- bash -c '
  eval "$(printf "brivane-test" | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  status=0
  "$@" || status=$?
  kill "$launcher" 2>/dev/null || true
  exit "$status"' bash "$@"
