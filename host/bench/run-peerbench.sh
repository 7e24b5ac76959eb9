#!/usr/bin/env bash
# Brivane side by side with the bare Qt Quick window and the peers under
# peerbench (../shared/tools/peerbench: Xvfb, a fresh home and a private D-Bus
# session per run, rounds interleaved), in one run:
#   brivane             a first start (the splash), as a user's first run;
#   brivane-example     the dashboard in example mode with its charts drawn
#                       (the start-up probe, staying up: peerbench reads its
#                       memory 3 s after the window is mapped);
#   brivane-signed-in   a warm start of a signed-in user: the fresh home gets
#                       a copy of a home in which that user signed in once
#                       (service chosen and its authority trusted, the token
#                       in an unlocked keyring, the local store filled), and
#                       the account lives on a local brivane-server with
#                       $TRANSACTIONS transactions and $LOGS work logs.
# For the signed-in start, peerbench's "map" is the start screen; the time to
# the dashboard with the user's figures is the probe's own mark, from the
# moment the wrapper hands over to it (the copy of the home is not counted),
# and is printed at the end beside the peers' first window.
#
# Usage: run-peerbench.sh <release build with -DBRIVANE_BUILD_BENCHMARKS=ON>
# Env: RUNS (5), PEERS (qt6hello,ktimetracker,homebank), DISPLAY_NUM (:78),
#      PEERBENCH (../shared/tools/peerbench, copied and built in the work dir),
#      TRANSACTIONS (10000), LOGS (2000), PROJECTS (50), OUT (results JSONL).
set -euo pipefail
build=$(cd "${1:?release build directory}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source_peerbench=${PEERBENCH:-$here/../../../shared/tools/peerbench}
[ -d "$source_peerbench" ] || source_peerbench=/work/shared/tools/peerbench
RUNS=${RUNS:-5}
PEERS=${PEERS:-qt6hello,ktimetracker,homebank}
DISPLAY_NUM=${DISPLAY_NUM:-:78}
TRANSACTIONS=${TRANSACTIONS:-10000}
LOGS=${LOGS:-2000}
PROJECTS=${PROJECTS:-50}
probe=$build/host/bench/brivane_startup_probe
server=$build/server/brivane-server

work=$(mktemp -d /tmp/brivane-peerbench.XXXXXX)
OUT=${OUT:-$work/results.jsonl}
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# peerbench, built in the work dir (its own folder is read-only).
cp -r "$source_peerbench" "$work/peerbench" && chmod -R u+w "$work/peerbench"
(cd "$work/peerbench" && gcc -O2 -Wall -o mapwait mapwait.c -lX11 -lXdamage -lXfixes &&
  cmake -S hello -B hello/build -G Ninja >/dev/null && cmake --build hello/build >/dev/null)

# The service and the account.
"$server" --listen 127.0.0.1:0 --data-dir "$work/service" --log-level warn >"$work/service.out" 2>"$work/service.err" &
server_pid=$!
for _ in $(seq 100); do grep -q "listening on" "$work/service.out" 2>/dev/null && break; sleep 0.1; done
base=$(sed -n 's/^brivane-server listening on \(.*\)$/\1/p' "$work/service.out")
[ -n "$base" ] || { cat "$work/service.err" >&2; exit 1; }
ca=$work/service/tls/ca.pem
curl=(curl -sS --fail --cacert "$ca" -H 'Content-Type: application/json')
email="peerbench.$$@example.com"
"${curl[@]}" -X POST "$base/register" -d "{\"email\":\"$email\",\"password\":\"benchmark\"}" >/dev/null
token=$("${curl[@]}" -X POST "$base/login" -d "{\"email\":\"$email\",\"password\":\"benchmark\"}" |
  sed -n 's/.*"token":"\([^"]*\)".*/\1/p')
auth="Authorization: Bearer $token"
user_id=$("${curl[@]}" -H "$auth" "$base/user/" | jq '.data.id // .id')
request() { # file method path body: one request more over one kept-alive connection
  [ -s "$1" ] && echo next >>"$1"
  { echo silent; echo show-error; echo fail; echo 'output = "/dev/null"'; echo "cacert = \"$ca\""
    echo 'header = "Content-Type: application/json"'; echo "header = \"$auth\""
    echo "request = \"$2\""; echo "url = \"$base$3\""; echo "data = \"${4//\"/\\\"}\""; } >>"$1"
}
for i in $(seq "$PROJECTS"); do
  request "$work/projects.cfg" POST /projects \
    "{\"name\":\"Project $i\",\"client_id\":null,\"status\":\"Active\",\"fields\":[{\"key\":\"hourly_rate\",\"value\":50}]}"
done
curl -K "$work/projects.cfg"
mapfile -t project_ids < <("${curl[@]}" -H "$auth" "$base/projects/" | jq '.data[].id')
for i in $(seq "$TRANSACTIONS"); do
  request "$work/seed.cfg" POST /transactions \
    "{\"price\":$(( (i % 7 == 0 ? -1 : 1) * (i * 37 % 5000) )).5,\"currency_id\":$(( i % 3 + 1 )),\"project_id\":${project_ids[i % PROJECTS]},\"status\":\"Paid\",\"date\":\"2026-$(( i % 12 + 1 ))-$(( i % 28 + 1 ))\",\"fields\":[{\"key\":\"name\",\"value\":\"Invoice $i\"}]}"
done
for i in $(seq "$LOGS"); do
  request "$work/seed.cfg" POST /logs \
    "{\"project_id\":${project_ids[i % PROJECTS]},\"second\":$(( 60 + i % 7200 )),\"date\":\"2026-$(( i % 12 + 1 ))-$(( i % 28 + 1 ))\",\"title\":\"Work $i\"}"
done
curl -K "$work/seed.cfg"

# The signed-in user's home: a login keyring, the session kept in it by the
# program itself, then one start that fills the local store from the service
# and quits.
template=$work/signed-in-home
mkdir -p "$template/.config" "$template/.local/share" "$template/.cache" "$template/.local/state" "$template/run"
chmod 700 "$template/run"
HOME=$template XDG_CONFIG_HOME=$template/.config XDG_DATA_HOME=$template/.local/share \
XDG_CACHE_HOME=$template/.cache XDG_STATE_HOME=$template/.local/state XDG_RUNTIME_DIR=$template/run \
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
  dbus-run-session -- bash -c '
    eval "$(printf benchmark | gnome-keyring-daemon --unlock --components=secrets)"
    "$1" --keep-session "$2" "$3" "$4" "$5" && "$1" --signed-in
  ' bash "$probe" "$base" "$ca" "$user_id" "$token"
rm -rf "$template/run"
ls "$template/.local/share/keyrings/" >/dev/null

# What peerbench starts: for the signed-in user, the copy of that home, the
# keyring daemon unlocked as a desktop session's login does it, then the
# probe in its place (exec), with the moment of the hand-over; for example
# mode, a start after the first one, never signed in ("/auth", where the
# probe turns example mode on).
wrappers() { # <name suffix> <probe>
  cat >"$work/signed-in$1.sh" <<EOF
#!/usr/bin/env bash
cp -a "$template/." "\$HOME/"
printf benchmark | gnome-keyring-daemon --unlock --components=secrets >/dev/null
echo "wrapper: handed over at \$(( \${EPOCHREALTIME/./} / 1000 ))" >&2
exec "$2" --signed-in --stay
EOF
  cat >"$work/example$1.sh" <<EOF
#!/usr/bin/env bash
mkdir -p "\$XDG_CONFIG_HOME/Brivane" && printf '[General]\nseen=false\n' >"\$XDG_CONFIG_HOME/Brivane/Brivane.conf"
echo "wrapper: handed over at \$(( \${EPOCHREALTIME/./} / 1000 ))" >&2
exec "$2" --dashboard --settled --stay
EOF
  chmod +x "$work/signed-in$1.sh" "$work/example$1.sh"
}
wrappers "" "$probe"
progs=(--prog "brivane=$build/host/Brivane" --prog "brivane-example=$work/example.sh"
       --prog "brivane-signed-in=$work/signed-in.sh")
if [ -n "${BEFORE:-}" ]; then
  before=$(cd "$BEFORE" && pwd)
  wrappers "-before" "$before/host/bench/brivane_startup_probe"
  progs+=(--prog "brivane-before=$before/host/Brivane" --prog "brivane-before-example=$work/example-before.sh"
          --prog "brivane-before-signed-in=$work/signed-in-before.sh")
fi

(cd "$work/peerbench" && PEERBENCH_DIR=$work/runs python3 peerbench.py --runs "$RUNS" --warmup 1 --only "$PEERS" \
  "${progs[@]}" --display "$DISPLAY_NUM" --out "$OUT")

# The probes' screens (from the hand-over), beside the first windows.
python3 - "$OUT" "$work/runs/runs" <<'EOF'
import json, os, re, statistics, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
rows = [r for r in rows if not r.get("warmup")]
def med(v):
    v = [x for x in v if x is not None]
    return f"{statistics.median(v):.0f}" if v else "n/a"
def dashboard_ms(r):
    # The whole log of that run (peerbench's JSON keeps only its end).
    try:
        with open(os.path.join(sys.argv[2], f"{r['name']}-{r['round']:02d}", "app.log"), errors="replace") as f:
            log = f.read()
    except OSError:
        log = r.get("log_tail", "")
    start = re.search(r"wrapper: handed over at (\d+)", log)
    frame = re.search(r"probe: frame presented at (\d+)", log)
    return int(frame.group(1)) - int(start.group(1)) if start and frame else None
bare = [r["vmhwm_kb"] for r in rows if r["name"] == "qt6hello" and r["vmhwm_kb"]]
bare_kib = statistics.median(bare) if bare else None
print("\n| program | first window mapped, ms (median) | the probe's screen from the hand-over (example: the dashboard "
      "with its charts; signed-in: with the user's figures), ms (median, min-max) | VmHWM KiB (median) | over the bare window |")
print("|---|---|---|---|---|")
for name in dict.fromkeys(r["name"] for r in rows):
    rs = [r for r in rows if r["name"] == name]
    dash = [dashboard_ms(r) for r in rs] if name.startswith("brivane-") else []
    d = [x for x in dash if x is not None]
    dtext = f"{statistics.median(d):.0f} ({min(d)}-{max(d)}, {len(d)} runs)" if d else "-"
    hwm = [r["vmhwm_kb"] for r in rs if r["vmhwm_kb"]]
    h = statistics.median(hwm) if hwm else None
    over = f"+{h - bare_kib:,.0f} KiB = {(h - bare_kib) * 1024 / 1e6:.1f} MB" if h and bare_kib and name != "qt6hello" else "-"
    print(f"| {name} | {med([r['map_ms'] for r in rs])} | {dtext} | {h:,.0f} | {over} |" if h else f"| {name} | n/a | {dtext} | n/a | - |")
EOF
