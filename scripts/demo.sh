#!/usr/bin/env bash
# Builds what is missing and starts the program on a demo company: a made-up
# hardware trading company with three months of posted bills of every type up
# to today, in its own program folder build/demo (never the real database).
# The company is made again when it is from an earlier day or with --new.
set -euo pipefail
cd "$(dirname "$0")/.."

QUORVEL_BUILD_ONLY=1 bash scripts/run.sh
BUILD=build/release

DEMO=build/demo
TODAY=$(date +%F)
if [[ ${1:-} == --new ]]; then shift; rm -rf "$DEMO"; fi
if [[ ! -f $DEMO/ZoDAVAvo.MDb || "$(cat $DEMO/made-on 2>/dev/null)" != "$TODAY" ]]; then
  rm -rf "$DEMO"
  echo "正在生成演示公司（三个月的单据，截至 $TODAY）……" >&2
  start=$(date +%s%N)
  mkdir -p "$DEMO"
  $BUILD/bench/quorvel_generate --home "$DEMO" --bills 3000 --months 3 --seed 2026 --until "$TODAY" \
    >"$DEMO/generate.log"
  echo "$TODAY" > "$DEMO/made-on"
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  echo "演示公司已生成：$((ms / 1000)).$((ms % 1000 / 100)) 秒，数据库 $(du -h $DEMO/ZoDAVAvo.MDb | cut -f1)。" >&2
fi
# The program folder of the demo: its own database, the layout templates and
# the manual of this build.
rm -rf "$DEMO/Report" "$DEMO/help"
cp -r $BUILD/bin/Report $BUILD/bin/help "$DEMO/"
echo "演示公司：$DEMO，操作员 0001，没有密码。" >&2

QUORVEL_HOME=$PWD/$DEMO exec bash scripts/run.sh "$@"
