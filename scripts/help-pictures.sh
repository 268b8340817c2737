#!/usr/bin/env bash
# Takes the pictures of the user manual (help/images) from the real windows,
# on a company made by the generator, under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

BUILD=${QUORVEL_BUILD_DIR:-build/release}
if [[ ! -f $BUILD/build.ninja ]]; then
  cmake -S . -B $BUILD -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF >/dev/null
fi
cmake --build $BUILD --target quorvel_generate quorvel_help_pictures -- --quiet

COMPANY=$(mktemp -d /tmp/quorvel-pictures.XXXXXX)
trap 'rm -rf "$COMPANY"' EXIT
$BUILD/bench/quorvel_generate --home "$COMPANY" --bills 3000 --months 3 --seed 19 --until "$(date +%F)" >/dev/null

if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  export XDG_RUNTIME_DIR=/tmp/runtime-$(id -u); mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
QUORVEL_HOME="$COMPANY" xvfb-run -a -s "-screen 0 1600x1000x24" \
  $BUILD/src/help/quorvel_help_pictures help/images "$PWD/help"
