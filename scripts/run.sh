#!/usr/bin/env bash
# Sets up what is missing, builds a release build and starts the program on
# the embedded SQLite database in its program folder build/release/bin (or in
# the folder QUORVEL_HOME names).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

BUILD=build/release
if [[ ! -f $BUILD/build.ninja ]]; then
  cmake -S . -B $BUILD -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF >/dev/null
fi
cmake --build $BUILD -- --quiet
[[ ${QUORVEL_BUILD_ONLY:-} == 1 ]] && exit 0 # scripts/demo.sh builds first, then starts

# Qt wants a private runtime folder; root sessions often have none.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  export XDG_RUNTIME_DIR=/tmp/runtime-$(id -u); mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "没有图形显示，程序在虚拟显示（xvfb-run）上运行。" >&2
  exec xvfb-run -a -s "-screen 0 1600x1000x24" $BUILD/bin/quorvel "$@"
fi
exec $BUILD/bin/quorvel "$@"
