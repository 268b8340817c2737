#!/usr/bin/env bash
# Installs the Debian 12 packages that build, run and test the program.
# Idempotent and quiet: when everything is present it only runs dpkg-query.
# Usage: scripts/setup-deps.sh [--with-server]   (--with-server adds postgresql-15)
set -euo pipefail

packages=(g++ make cmake ninja-build pkgconf zlib1g-dev libsqlite3-dev
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev libqt6sql6-sqlite libqt6sql6-psql
  libxlsxwriter-dev libminizip-dev libfreexl-dev libzint-dev libgtest-dev libsodium-dev fonts-wqy-zenhei
  qt6-translations-l10n xvfb xauth
  poppler-utils zbar-tools # the tests render printed PDFs to pictures and decode their barcodes
  postgresql-client-15) # pg_dump, pg_restore and psql: backup and restore of a server database
if [[ "${1:-}" == "--with-server" ]]; then
  packages+=(postgresql-15)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "正在安装缺少的软件包: ${missing[*]}"
SUDO=""
[[ $(id -u) -ne 0 ]] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
