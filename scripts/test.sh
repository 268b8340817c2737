#!/usr/bin/env bash
# Sets up what is missing, builds, starts a throwaway PostgreSQL server on
# 127.0.0.1, runs the whole test suite against SQLite and PostgreSQL, and
# stops the server again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh --with-server

BUILD=${QUORVEL_BUILD_DIR:-build/test}
if [[ ! -f $BUILD/build.ninja ]]; then
  # A compiler cache, where the machine has one, makes rebuilds of other
  # checkouts cheap; a fresh machine builds without.
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B $BUILD -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON "${launcher[@]}" >/dev/null
fi
# Paths relative to the checkout's parent and no build folder in the hash, so
# that checkouts side by side share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$PWD")}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# QUORVEL_BUILD_JOBS caps the compile jobs on a machine shared with others.
cmake --build $BUILD -- --quiet ${QUORVEL_BUILD_JOBS:+-j$QUORVEL_BUILD_JOBS}

PGBIN=/usr/lib/postgresql/15/bin
PGBASE=$(mktemp -d /tmp/quorvel-pg.XXXXXX)
PGPORT=${QUORVEL_TEST_PG_PORT:-55432}
# Another server on the port (a second test run): take the next free one.
while (exec 3<>/dev/tcp/127.0.0.1/$PGPORT) 2>/dev/null; do PGPORT=$((PGPORT + 1)); done
chmod 755 "$PGBASE"
as_postgres() {
  if [[ $(id -un) == postgres ]]; then "$@"; 
  elif [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@";
  else "$@"; fi
}
stop_server() {
  as_postgres $PGBIN/pg_ctl -D "$PGBASE/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$PGBASE"
}
trap stop_server EXIT
[[ $(id -u) -eq 0 ]] && chown postgres:postgres "$PGBASE"
as_postgres $PGBIN/initdb -D "$PGBASE/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
as_postgres $PGBIN/pg_ctl -D "$PGBASE/data" -l "$PGBASE/server.log" -w -t 30 \
  -o "-p $PGPORT -c listen_addresses=127.0.0.1 -k $PGBASE -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
  start >/dev/null

export QUORVEL_TEST_PG="127.0.0.1:$PGPORT"
# Qt wants a private runtime folder; root sessions often have none.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  export XDG_RUNTIME_DIR=/tmp/runtime-$(id -u); mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
export QT_QPA_PLATFORM=offscreen
cd $BUILD
ctest --output-on-failure -j2 "$@"
