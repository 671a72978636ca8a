#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlcipher-dev sqlcipher libssl-dev openssl osslsigncode wixl msitools zip python3-xlrd libcurl4-openssl-dev
  nlohmann-json3-dev libsimpleini-dev
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  # The 32-bit Windows build.
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  clang-format
  # The office test of the XLS and RTF exports (Calc and Writer, headless).
  libreoffice-calc-nogui libreoffice-writer-nogui
  wine wine64 xvfb xauth imagemagick fonts-wqy-microhei libxtst6 locales
)
# 32-bit Wine runs the 32-bit build (the same Wine as the 64-bit one; needs
# the i386 architecture, added below), only where the kernel runs 32-bit
# programs: elsewhere it would break the 64-bit Wine as well.
if why=$(bash "$(dirname "$0")/check-32bit-exec.sh"); then
  packages+=(wine32:i386)
else
  echo "not installing wine32:i386: $why"
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The Windows stages run Wine in a Chinese locale.
if ! locale -a | grep -qi '^zh_CN.utf8$'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO sed -i 's/^# *zh_CN.UTF-8/zh_CN.UTF-8/' /etc/locale.gen
  $SUDO locale-gen >/dev/null
fi
echo "dependencies installed"
