#!/usr/bin/env bash
# Makes the Debian packages of the build tree it is given (no build: the
# tree's targets are installed as they are), unpacks them into a throw-away
# root with dpkg -x, runs the unpacked server against a temporary data
# directory, checks the unpacked desktop program finds its library and starts
# it offscreen until it has drawn its first screen. The systemd unit is
# checked with systemd-analyze verify.
#
#   packaging/test-packages.sh BUILD_DIR [CMAKE]
set -euo pipefail
BUILD=$(realpath "$1")
CMAKE=${2:-cmake}
CPACK="$(dirname "$CMAKE")/cpack"
[ -x "$CPACK" ] || CPACK=cpack

WORK=$(mktemp -d "${TMPDIR:-/tmp}/brivane-packages.XXXXXX")
SERVER_PID=
cleanup() {
  if [ -n "$SERVER_PID" ] && kill -0 "$SERVER_PID" 2>/dev/null; then kill "$SERVER_PID"; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The targets must be built already; cpack only installs them (the tree's
# "preinstall" step is skipped so that nothing is rebuilt here).
"$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=none >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log" >&2; fail "cpack could not make the packages"; }

ROOT="$WORK/root"
mkdir -p "$ROOT"
shopt -s nullglob
debs=("$WORK"/out/*.deb)
[ ${#debs[@]} -gt 0 ] || fail "cpack made no .deb"
for deb in "${debs[@]}"; do
  echo "package: $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version) ($(basename "$deb"))"
  dpkg-deb -f "$deb" Depends
  dpkg -x "$deb" "$ROOT"
done

server_deb=("$WORK"/out/brivane-server_*.deb)
if [ ${#server_deb[@]} -eq 1 ]; then
  for f in usr/bin/brivane-server usr/lib/systemd/system/brivane-server.service etc/default/brivane-server; do
    [ -e "$ROOT/$f" ] || fail "brivane-server lacks /$f"
  done
  dpkg-deb --ctrl-tarfile "${server_deb[0]}" | tar -xO ./conffiles | grep -qx /etc/default/brivane-server ||
    fail "/etc/default/brivane-server is not a conffile"
  unit="$ROOT/usr/lib/systemd/system/brivane-server.service"
  for key in DynamicUser=yes StateDirectory=brivane-server ProtectSystem=strict NoNewPrivileges=yes \
             Restart=on-failure EnvironmentFile=-/etc/default/brivane-server; do
    grep -qx "$key" "$unit" || fail "the unit lacks $key"
  done
  # verify wants ExecStart to exist on this machine: check a copy that
  # starts the unpacked binary, under the unit's own name.
  mkdir -p "$WORK/unit"
  sed "s#^ExecStart=/usr/bin/#ExecStart=$ROOT/usr/bin/#" "$unit" >"$WORK/unit/brivane-server.service"
  if ! systemd-analyze verify "$WORK/unit/brivane-server.service" >"$WORK/verify.log" 2>&1; then
    cat "$WORK/verify.log" >&2
    fail "systemd-analyze verify refused the unit"
  fi
  if [ -s "$WORK/verify.log" ]; then cat "$WORK/verify.log" >&2; fail "systemd-analyze verify warned"; fi

  # The unpacked server, as the unit would start it, but on a free port.
  DATA="$WORK/data"
  mkfifo "$WORK/stdout"
  (set -a; . "$ROOT/etc/default/brivane-server"; set +a
   export BRIVANE_DATA_DIR="$DATA" BRIVANE_LISTEN=127.0.0.1:0 BRIVANE_ARGON2_MEMORY=19 BRIVANE_ARGON2_ITERATIONS=2
   exec "$ROOT/usr/bin/brivane-server") >"$WORK/stdout" 2>"$WORK/server.log" &
  SERVER_PID=$!
  exec 3<"$WORK/stdout"
  read -r -t 60 line <&3 || { cat "$WORK/server.log" >&2; fail "the server printed no address"; }
  url=${line#brivane-server listening on }
  [ "$url" != "$line" ] || fail "unexpected first line: $line"
  echo "server: $url"
  body=$(curl -fsS --cacert "$DATA/tls/ca.pem" "$url/health") || fail "GET /health failed"
  case "$body" in
    '{"result":true,"database":"ready",'*'"service":"brivane"'*) ;;
    *) fail "GET /health answered $body" ;;
  esac
  curl -fsS --cacert "$DATA/tls/ca.pem" "$url/currencies" | grep -q '"code":"USD"' || fail "no currencies"
  # What its operator compares with the client's window.
  fingerprint=$("$ROOT/usr/bin/brivane-server" --print-fingerprint --data-dir "$DATA") ||
    fail "brivane-server --print-fingerprint failed"
  fingerprint=${fingerprint#SHA-256 fingerprint: }
  grep -qF "$fingerprint" "$WORK/server.log" || fail "the server's start did not log its fingerprint"
  echo "server: fingerprint $fingerprint"
fi
stop_server() {
  [ -n "$SERVER_PID" ] || return 0
  kill -TERM "$SERVER_PID"
  status=0
  wait "$SERVER_PID" || status=$?
  SERVER_PID=
  [ "$status" -eq 0 ] || { cat "$WORK/server.log" >&2; fail "the server exited with $status on SIGTERM"; }
  [ -f "$DATA/brivane.sqlite3" ] || fail "no database in the data directory"
}

client_deb=("$WORK"/out/brivane_*.deb)
if [ ${#client_deb[@]} -eq 1 ]; then
  for f in usr/bin/Brivane usr/lib/libApp.so usr/share/applications/app.brivane.Brivane.desktop \
           usr/share/metainfo/app.brivane.Brivane.metainfo.xml \
           usr/share/icons/hicolor/scalable/apps/app.brivane.Brivane.svg; do
    [ -e "$ROOT/$f" ] || fail "brivane lacks /$f"
  done
  # The program finds libApp next to it (RUNPATH $ORIGIN/../lib), not in the build tree.
  loaded=$(ldd "$ROOT/usr/bin/Brivane" | awk '/libApp\.so/ { print $3 }')
  [ -n "$loaded" ] && [ "$(realpath "$loaded")" = "$(realpath "$ROOT/usr/lib/libApp.so")" ] ||
    { ldd "$ROOT/usr/bin/Brivane" >&2; fail "the installed program does not load the installed libApp"; }
  # The installed program starts offscreen and draws its first screen, with
  # its libraries from the unpacked root and a fresh home of its own.
  home="$WORK/home"
  mkdir -p "$home/.config" "$home/run"
  chmod 700 "$home/run"
  status=0
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software BRIVANE_EXIT_AFTER_FIRST_FRAME=1 \
    ASAN_OPTIONS=detect_leaks=0 LD_LIBRARY_PATH="$ROOT/usr/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
    LD_DEBUG=files LD_DEBUG_OUTPUT="$WORK/loaded" \
    timeout 120 "$ROOT/usr/bin/Brivane" >"$WORK/program.out" 2>"$WORK/program.log" || status=$?
  [ "$status" -eq 0 ] || { tail -n 40 "$WORK/program.log" >&2; fail "the installed program ended with $status"; }
  grep -qx "first frame" "$WORK/program.log" ||
    { tail -n 40 "$WORK/program.log" >&2; fail "the installed program drew no first frame"; }
  echo "program: first frame drawn"

  # The two packages together: the installed client library driven through
  # choosing this computer's service, comparing and trusting its
  # fingerprint, signing up and adding a client, against the installed
  # service started above.
  if [ -n "$SERVER_PID" ]; then
    journey="$BUILD/desktop/tests/tst_installed_journey"
    [ -x "$journey" ] || fail "$journey is not built (it comes with the tests)"
    status=0
    env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
      XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software ASAN_OPTIONS=detect_leaks=0 \
      LD_LIBRARY_PATH="$ROOT/usr/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
      BRIVANE_INSTALLED_SERVICE="$url" BRIVANE_INSTALLED_FINGERPRINT="$fingerprint" BRIVANE_INSTALLED_ROOT="$ROOT" \
      timeout 240 "$journey" >"$WORK/journey.log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || { grep -vE '^(QDEBUG|QINFO)' "$WORK/journey.log" | tail -n 40 >&2; fail "the journey through the installed packages failed ($status)"; }
    echo "packages together: chose the installed service, trusted its fingerprint, signed up, added a client"
  fi

  # A fresh system gets only what the package depends on. Every library the
  # program loaded on its way to the first screen (plugins and QML modules
  # included), and every QML module a screen imports (most load only on later
  # screens), must come from a package among those dependencies, direct or not.
  declare -A holder # path -> the packages holding it, as dpkg -S names them
  remember() { # dpkg -S answer lines
    local pkgs path
    while IFS= read -r line; do
      [[ $line == diversion* ]] && continue
      pkgs=${line%: *}
      path=${line##*: }
      holder[$path]=$(sed -E 's/:[a-z0-9]+//g; s/, /\n/g' <<<"$pkgs")
    done
  }
  owners() { # the packages holding a file, one a line
    local f
    for f in "$1" "$(realpath "$1")" "${1#/usr}" "/usr$1"; do
      [ -n "${holder[$f]:-}" ] || remember < <(dpkg -S "$f" 2>/dev/null || true)
      if [ -n "${holder[$f]:-}" ]; then
        echo "${holder[$f]}"
        return
      fi
    done
  }
  depends=$(dpkg-deb -f "${client_deb[0]}" Depends | sed -E 's/\([^)]*\)//g; s/\|[^,]*//g; s/,/ /g')
  # shellcheck disable=SC2086
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces --no-enhances \
    $depends | grep -v '^ ' | sed 's/:.*//' | sort -u >"$WORK/closure"
  needed() { # a file, and what needs it
    local pkgs
    pkgs=$(owners "$1")
    [ -n "$pkgs" ] || { echo "no package holds $1 ($2)"; return; }
    grep -qxF -f <(echo "$pkgs") "$WORK/closure" || echo "$(echo "$pkgs" | head -1) ($2: $1) is not among the dependencies"
  }
  sed -n 's/.*calling init: //p' "$WORK"/loaded.* | sort -u | grep -v "^$ROOT/" >"$WORK/libraries"
  # One dpkg query for all of them (one per file takes half a minute).
  remember < <(xargs -a "$WORK/libraries" realpath | cat - "$WORK/libraries" | sort -u | xargs dpkg -S 2>/dev/null || true)
  missing=$(
    while read -r lib; do
      needed "$lib" "loaded"
    done <"$WORK/libraries"
    SRC=$(cd "$(dirname "$0")/.." && pwd)
    qml=$(qtpaths6 --query QT_INSTALL_QML 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/qml)
    grep -rhoE '^import [A-Za-z][A-Za-z0-9.]*' "$SRC/desktop" "$SRC/core" "$SRC/host" --include='*.qml' |
      awk '{ print $2 }' | grep -v '^Brivane' | sort -u | while read -r module; do
        needed "$qml/${module//.//}/qmldir" "import $module"
      done
  )
  [ -z "$missing" ] || { echo "$missing" >&2; fail "the brivane package lacks dependencies"; }
  echo "program: every library and QML module it uses comes with its dependencies"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$ROOT/usr/share/applications/app.brivane.Brivane.desktop"
  fi
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$ROOT/usr/share/metainfo/app.brivane.Brivane.metainfo.xml"
  fi
fi
stop_server
echo "packages OK"
