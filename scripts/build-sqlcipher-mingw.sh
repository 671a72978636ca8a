#!/usr/bin/env bash
# Builds SQLCipher as a static library for Windows (mingw-w64), with
# libtomcrypt as its crypto provider, from Debian's source packages, so the
# Windows program reads and writes the same encrypted files as the Linux
# build. The sources are fetched into the build folder and never committed.
#
#   scripts/build-sqlcipher-mingw.sh [--arch x64|x86] [OUT]
#
# Result (default folder build/sqlcipher-mingw for x64, the default, and
# build/sqlcipher-mingw-x86 for 32-bit Windows):
#   include/sqlcipher/sqlite3.h, lib/libsqlcipher.a, lib/libtomcrypt.a
# cmake/sqlcipher-mingw.cmake picks these up. Does nothing when they exist.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=x64
if [ "${1:-}" = --arch ]; then
  arch=${2:?--arch takes x64 or x86}
  shift 2
fi
case $arch in
  x64) cross=x86_64-w64-mingw32 compiler_package=g++-mingw-w64-x86-64 default_out=$root/build/sqlcipher-mingw ;;
  x86) cross=i686-w64-mingw32 compiler_package=g++-mingw-w64-i686 default_out=$root/build/sqlcipher-mingw-x86 ;;
  *) echo "build-sqlcipher-mingw: --arch takes x64 or x86, not '$arch'" >&2; exit 2 ;;
esac
out=${1:-$default_out}

if [ -f "$out/lib/libsqlcipher.a" ] && [ -f "$out/lib/libtomcrypt.a" ] && [ -f "$out/include/sqlcipher/sqlite3.h" ]; then
  echo "SQLCipher for mingw ($arch) is built in $out"
  exit 0
fi

# Tools: the cross compiler, a native compiler and Tcl for the amalgamation,
# dpkg-source to unpack.
need=()
for p in build-essential $compiler_package tcl dpkg-dev xz-utils; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

work="$out/work"
rm -rf "$work"
mkdir -p "$work/apt/parts" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

# A private apt configuration with source entries for the archives this
# machine already uses; the system's configuration is left alone.
: >"$work/apt/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >>"$work/apt/sources.list"
fi
for f in /etc/apt/sources.list.d/*.list; do
  [ -e "$f" ] || continue
  sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f" >>"$work/apt/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] || continue
  sed 's/^Types:.*$/Types: deb-src/' "$f" >"$work/apt/parts/$(basename "$f")"
done
apt_opts=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/parts"
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o "APT::Sandbox::User=root")
$SUDO apt-get "${apt_opts[@]}" update -qq
# The newest version of a package may not be on the mirror yet (a security
# update being published answers 404 for a while): the other versions the
# archives list are tried, newest first.
fetch_source() {
  local pkg=$1 version
  (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg") && return 0
  for version in $(apt-cache "${apt_opts[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' | sort -ruV); do
    rm -f "$work/src/${pkg}_"*
    echo "fetching $pkg $version instead"
    (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$version") && return 0
  done
  return 1
}
fetch_source sqlcipher
fetch_source libtomcrypt
(cd "$work/src" && dpkg-source -x --no-check sqlcipher_*.dsc sqlcipher >/dev/null &&
  dpkg-source -x --no-check libtomcrypt_*.dsc libtomcrypt >/dev/null)

jobs=$(nproc)
# Through the compiler cache when the machine has one (paths taken relative
# to the source folder, as the CMake build does), so that a fresh clone
# compiles the same sources again in seconds.
cc="$cross-gcc"
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
  cc="ccache $cross-gcc"
fi

# The single-file amalgamation is generated on the build machine.
mkdir -p "$work/amalg"
(cd "$work/amalg" && ../src/sqlcipher/configure --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)

# libtomcrypt for Windows (symmetric ciphers, hashes and random numbers are
# all SQLCipher uses; no big-number library is needed).
make -s -C "$work/src/libtomcrypt" -f makefile.unix -j"$jobs" CC="$cc" AR=$cross-ar RANLIB=$cross-ranlib \
  CFLAGS="-O2" >/dev/null

$cc -O2 -c "$work/amalg/sqlite3.c" -o "$work/sqlite3.o" \
  -DSQLITE_HAS_CODEC -DSQLCIPHER_CRYPTO_LIBTOMCRYPT -DSQLITE_TEMP_STORE=2 -DSQLITE_THREADSAFE=1 \
  -DSQLITE_OMIT_LOAD_EXTENSION -I"$work/src/libtomcrypt/src/headers" -w

mkdir -p "$out/include/sqlcipher" "$out/lib"
rm -f "$out/lib/libsqlcipher.a"
$cross-ar rcs "$out/lib/libsqlcipher.a" "$work/sqlite3.o"
cp "$work/src/libtomcrypt/libtomcrypt.a" "$out/lib/libtomcrypt.a"
cp "$work/amalg/sqlite3.h" "$out/include/sqlcipher/sqlite3.h"
rm -rf "$work"
echo "SQLCipher for mingw ($arch) built in $out"
