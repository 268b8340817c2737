#!/usr/bin/env bash
# Builds the Debian package quorvel_<version>_<arch>.deb in the checkout's
# top folder: a release build installed into a staging folder under /usr,
# dependencies from dpkg-shlibdeps plus what Qt only loads at run time, then
# lintian (the script fails on any error it reports).
# Usage: scripts/package.sh   (QUORVEL_PACKAGE_BUILD_DIR: build folder, default
# build/package; CI passes build/test, which the tests have just built, rather
# than compile everything twice)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
tools=()
for p in dpkg-dev lintian; do
  [[ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" == "install ok installed" ]] || tools+=("$p")
done
if [[ ${#tools[@]} -gt 0 ]]; then
  echo "正在安装打包工具: ${tools[*]}"
  SUDO=""; [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${tools[@]}" >/dev/null
fi

BUILD=${QUORVEL_PACKAGE_BUILD_DIR:-build/package}
if [[ ! -f $BUILD/build.ninja ]]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  # Debian's hardening flags (fortify, stack protector, relro).
  CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS) CFLAGS=$(dpkg-buildflags --get CFLAGS) \
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
    cmake -S . -B $BUILD -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF \
      -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" >/dev/null
else
  cmake -DCMAKE_INSTALL_PREFIX=/usr $BUILD >/dev/null
fi
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$PWD")}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
cmake --build $BUILD --target quorvel -- --quiet ${QUORVEL_BUILD_JOBS:+-j$QUORVEL_BUILD_JOBS}

VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' $BUILD/CMakeCache.txt)
ARCH=$(dpkg --print-architecture)
STAGE=$BUILD/stage
rm -rf "$STAGE"
DESTDIR="$PWD/$STAGE" cmake --install $BUILD --strip >/dev/null
gzip -9n -c $BUILD/packaging/changelog > "$STAGE/usr/share/doc/quorvel/changelog.gz"
mkdir -p "$STAGE/usr/share/man/man1"
gzip -9n -c packaging/quorvel.1 > "$STAGE/usr/share/man/man1/quorvel.1.gz"
# Files 644 and folders 755 whatever the umask of the checkout.
find "$STAGE" -type d -exec chmod 755 {} +
find "$STAGE/usr/share" -type f -exec chmod 644 {} +
chmod 755 "$STAGE/usr/bin/quorvel"

# Libraries the executable links, found by dpkg-shlibdeps in a scratch
# source tree (it wants debian/control).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/debian"
printf 'Source: quorvel\n\nPackage: quorvel\nArchitecture: any\n' > "$scratch/debian/control"
binary="$PWD/$STAGE/usr/bin/quorvel"
shlibs=$(cd "$scratch" && dpkg-shlibdeps -O "$binary" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[[ -n $shlibs ]] || { echo "dpkg-shlibdeps gave no dependencies" >&2; exit 1; }
# Loaded at run time, so no link line names them: the window system plugin,
# the two database drivers, and the font printing uses (WenQuanYi Zen Hei:
# with Noto CJK, PDFs cannot be searched).
depends="$shlibs, qt6-qpa-plugins, libqt6sql6-sqlite, libqt6sql6-psql, fonts-wqy-zenhei"
# Chinese standard buttons and dialogs; psql, pg_dump and pg_restore for the
# server's backup and restore.
recommends="qt6-translations-l10n, postgresql-client"

mkdir -p "$STAGE/DEBIAN"
cat > "$STAGE/DEBIAN/control" <<CONTROL
Package: quorvel
Version: $VERSION
Architecture: $ARCH
Maintainer: Quorvel developers <packages@quorvel.invalid>
Installed-Size: $(du -sk --exclude=DEBIAN "$STAGE" | cut -f1)
Depends: $depends
Recommends: $recommends
Section: misc
Priority: optional
Description: purchase, sales and inventory for small trading companies
 Quorvel keeps the purchases, sales, stock and partner accounts of a small
 trading company, with a Chinese user interface: bills of every kind, stock
 and partner ledgers, reports, printing with editable layouts and spreadsheet
 export.
 .
 One workstation keeps its books in an embedded SQLite file; several share a
 PostgreSQL server. Each desktop user's companies (sets of books) live in his
 own data folder, by default ~/.local/share/Quorvel.
CONTROL
(cd "$STAGE" && find usr -type f -print0 | sort -z | xargs -0 md5sum) \
  > "$STAGE/DEBIAN/md5sums"
chmod 644 "$STAGE/DEBIAN/control" "$STAGE/DEBIAN/md5sums"

PACKAGE=quorvel_${VERSION}_${ARCH}.deb
rm -f quorvel_*.deb
dpkg-deb --root-owner-group -Zxz --build "$STAGE" "$PACKAGE" >/dev/null
echo "软件包：$PACKAGE"

# Lintian's verdict, in full; errors fail the script, warnings are reported.
set +e
lintian -I "$PACKAGE" > $BUILD/lintian.txt 2>&1
set -e
cat $BUILD/lintian.txt
if grep -q '^E: ' $BUILD/lintian.txt; then
  echo "lintian 报告了错误" >&2
  exit 1
fi
