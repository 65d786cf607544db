#!/usr/bin/env bash
# Installs, builds and runs every test, on the embedded SQLite database and on
# a PostgreSQL server of its own (a private cluster on a local port, stopped
# afterwards). Arguments go to ctest: "-R register" runs one folder's tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh

pgbin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
pgroot=$(mktemp -d /tmp/quillet-pg.XXXXXX)
port=${QUILLET_PG_PORT:-55432}
runas=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres:postgres "$pgroot"
  runas=(runuser -u postgres --)
fi
stop_pg() {
  "${runas[@]}" "$pgbin/pg_ctl" -D "$pgroot/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pgroot"
}
trap stop_pg EXIT
"${runas[@]}" "$pgbin/initdb" -D "$pgroot/data" -U postgres -A trust --encoding=UTF8 --no-locale >/dev/null
# The server's control command; tests that restart the server run it with
# an action ("-w -m fast restart").
export QUILLET_TEST_PG_CTL="${runas[*]} $pgbin/pg_ctl -D $pgroot/data -l $pgroot/log \
-o '-p $port -k $pgroot -c listen_addresses=127.0.0.1 -c fsync=off'"
sh -c "$QUILLET_TEST_PG_CTL -w start" >/dev/null
"${runas[@]}" "$pgbin/createdb" -h 127.0.0.1 -p "$port" -U postgres quillet_test

export QUILLET_TEST_PG="127.0.0.1:$port"
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
