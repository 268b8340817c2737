#!/usr/bin/env bash
# Installs the package made by scripts/package.sh on this machine and starts
# the installed program once as a new desktop user (a fresh HOME) under a
# virtual display, until its login window is up; then checks the data folder
# it made. Needs root or sudo for the installation.
set -euo pipefail
cd "$(dirname "$0")/.."

shopt -s nullglob
packages=(./quorvel_*.deb)
[[ ${#packages[@]} -eq 1 ]] || { echo "没有找到唯一的 quorvel_*.deb，请先运行 scripts/package.sh" >&2; exit 1; }
SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y -qq "${packages[0]}" >/dev/null; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${packages[0]}" >/dev/null
fi
dpkg-query -W -f='已安装：${Package} ${Version}\n' quorvel

version=$(dpkg-query -W -f='${Version}' quorvel)
[[ "$(quorvel --version)" == "Quorvel进销存 $version" ]] || { echo "quorvel --version 与软件包版本不符" >&2; exit 1; }

user_home=$(mktemp -d /tmp/quorvel-newuser.XXXXXX)
trap 'rm -rf "$user_home"' EXIT
runtime="$user_home/runtime"; mkdir -m 700 "$runtime"
# The command of the desktop entry, as the menu starts it.
command=$(sed -n 's/^Exec=//p' /usr/share/applications/quorvel.desktop)
output=$(env -i PATH=/usr/bin:/bin HOME="$user_home" XDG_RUNTIME_DIR="$runtime" LANG=C.UTF-8 \
  QUORVEL_QUIT_AT_LOGIN=1 timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" $command 2>&1) || {
  echo "$output"; echo "安装的程序没有启动到登录窗口" >&2; exit 1; }
echo "$output" | grep -v '^QStandardPaths' || true
echo "$output" | grep -q "登录窗口已显示" || { echo "没有看到登录窗口" >&2; exit 1; }

data="$user_home/.local/share/Quorvel"
for file in StockLINK.UDL ZoDAVAvo.MDb; do
  [[ -s "$data/$file" ]] || { echo "数据文件夹中缺少 $file" >&2; ls -la "$data" >&2 || true; exit 1; }
done
[[ ! -e /usr/bin/StockLINK.UDL && ! -e /usr/share/quorvel/StockLINK.UDL ]] || {
  echo "程序在安装文件夹中写了数据" >&2; exit 1; }
echo "新用户的数据文件夹：$(cd "$data" && ls | tr '\n' ' ')"
echo "安装检查通过"
