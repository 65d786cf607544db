#!/usr/bin/env bash
# Installs, builds and runs every test, on the embedded SQLite database and on
# a PostgreSQL server of its own (a private cluster on a local port), with a
# display server and window manager of its own (Xvfb and openbox) for the
# tests that need real mouse and keys; all stopped afterwards. Arguments go
# to ctest: "-R register" runs one folder's tests. QUILLET_JOBS bounds the
# build's and the tests' parallel jobs (all cores unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh

pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
pgroot=$(mktemp -d /tmp/quillet-pg.XXXXXX)
# Below the kernel's range of ephemeral ports, which a busy machine's own
# connections may hold when the server starts.
port=${QUILLET_PG_PORT:-25432}
runas=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres:postgres "$pgroot"
  runas=(runuser -u postgres --)
fi
xroot=$(mktemp -d /tmp/quillet-x.XXXXXX)
display_pids=()
stop_all() {
  "${runas[@]}" "$pgbin/pg_ctl" -D "$pgroot/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pgroot"
  local i
  for ((i = ${#display_pids[@]} - 1; i >= 0; i--)); do
    kill "${display_pids[i]}" 2>/dev/null || true
    wait "${display_pids[i]}" 2>/dev/null || true
  done
  rm -rf "$xroot"
}
trap stop_all EXIT

# The display server takes the first free display number and writes it to
# the file; the window manager touches the other file once it manages.
start_display() {
  if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
    echo "test.sh: no Xvfb or openbox: the display tests skip" >&2
    return 0
  fi
  Xvfb -displayfd 3 -screen 0 1280x1000x24 -nolisten tcp 3>"$xroot/display" >"$xroot/xvfb.log" 2>&1 &
  display_pids+=($!)
  local i
  for i in $(seq 100); do
    [ -s "$xroot/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$xroot/display" ]; then
    echo "test.sh: Xvfb did not start: the display tests skip" >&2
    return 0
  fi
  local display=":$(tr -d '[:space:]' <"$xroot/display")"
  DISPLAY=$display openbox --sm-disable --startup "touch $xroot/wm-ready" >"$xroot/openbox.log" 2>&1 &
  display_pids+=($!)
  for i in $(seq 100); do
    [ -e "$xroot/wm-ready" ] && break
    sleep 0.1
  done
  [ -e "$xroot/wm-ready" ] || echo "test.sh: openbox did not start" >&2
  export QUILLET_TEST_DISPLAY="$display"
}
"${runas[@]}" "$pgbin/initdb" -D "$pgroot/data" -U postgres -A trust --encoding=UTF8 --no-locale >/dev/null
# The server's control command; tests that restart the server run it with
# an action ("-w -m fast restart").
export QUILLET_TEST_PG_CTL="${runas[*]} $pgbin/pg_ctl -D $pgroot/data -l $pgroot/log \
-o '-p $port -k $pgroot -c listen_addresses=127.0.0.1 -c fsync=off'"
# A loaded machine may take more than pg_ctl's default minute to start it.
if ! sh -c "$QUILLET_TEST_PG_CTL -w -t 300 start" >/dev/null; then
  echo "test.sh: the PostgreSQL server did not start:" >&2
  cat "$pgroot/log" >&2 || true
  exit 1
fi
"${runas[@]}" "$pgbin/createdb" -h 127.0.0.1 -p "$port" -U postgres quillet_test

export QUILLET_TEST_PG="127.0.0.1:$port"
# The server's log, for tests that read what a start left there.
export QUILLET_TEST_PG_LOG="$pgroot/log"
start_display
cd build
ctest --output-on-failure -j"${QUILLET_JOBS:-$(nproc)}" "$@"
