#!/usr/bin/env bash
# Makes a release of Fetchora for Windows users, all in one output folder:
#
#   Fetchora-<version>-x64.msi   per-user installer for 64-bit Windows (signed)
#   Fetchora-<version>-x64.zip   portable form: the program, the hook library, README.txt
#   Fetchora-<version>-x86.msi   the same for 32-bit Windows (and 32-bit QQ on 64-bit Windows)
#   Fetchora-<version>-x86.zip
#   site/                        the update site, to copy to the web server's root
#   symbols/                     the symbols stripped from the shipped binaries (not shipped;
#                                symbols/x86/ for the 32-bit ones)
#   SHA256SUMS                   SHA-256 of every file above
#
# Fetchora.exe, daZurazo.dll and the package are signed with Authenticode.
# The signing certificate becomes the program's built-in trusted publisher
# and --site its built-in web server.
#
#   scripts/release.sh --version 15.12.01 --replaces 15.11.20 --site https://www.example.com \
#       --key publisher.key --cert publisher.crt [--pass-file FILE] [--timestamp URL] [--out DIR]
#       [--arch x64|x86|all]
#
# --arch makes the files of one architecture only (default all); the update
# site then holds only that architecture's manifest.
#
# A version is three two-digit numbers (15.12.01): installed copies compare
# versions as the number the text makes without its dots, so 16.1.5 (1615)
# would never be offered. --replaces names the version this release
# replaces; the new one must compare as newer than it.
#
# Without --key and --cert a throw-away test publisher is made (and said so):
# fine for trying the release out, useless for users.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() {
  sed -n '2,30p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}
die() {
  echo "release: $*" >&2
  exit 1
}

version=$(sed -n 's/^set(FETCHORA_VERSION "\([0-9.]*\)".*/\1/p' "$root/cmake/release_settings.cmake")
replaces=
site=
key=
cert=
pass_file=
timestamp=
out=
build=$root/build/release
archs=all
while (($#)); do
  case $1 in
    --version) version=${2:?}; shift 2 ;;
    --replaces) replaces=${2:?}; shift 2 ;;
    --site) site=${2:?}; shift 2 ;;
    --key) key=${2:?}; shift 2 ;;
    --cert) cert=${2:?}; shift 2 ;;
    --pass-file) pass_file=${2:?}; shift 2 ;;
    --timestamp) timestamp=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    --build-dir) build=${2:?}; shift 2 ;;
    --arch) archs=${2:?}; shift 2 ;;
    -h | --help) usage ;;
    *) echo "release: unknown argument $1" >&2; usage ;;
  esac
done
[[ $version =~ ^[0-9]{2}\.[0-9]{2}\.[0-9]{2}$ ]] ||
  die "--version must be three two-digit numbers joined by dots (15.12.01), not '$version'"
if [ -n "$replaces" ]; then
  [[ $replaces =~ ^[0-9]+(\.[0-9]+)*$ ]] || die "--replaces must be a version such as 15.11.20, not '$replaces'"
  # As installed copies read them: the digits without the dots.
  ((10#${version//./} > 10#${replaces//./})) ||
    die "--version $version does not compare as newer than $replaces (installed copies read ${version//./} and ${replaces//./})"
fi
[ -n "$site" ] || die "--site (the web server's base address, e.g. https://www.example.com) is required"
[[ $site =~ ^https?://[^\"\\\ ]+$ ]] || die "--site must be an http:// or https:// address, not '$site'"
site=${site%/}
case $archs in
  all) archs="x64 x86" ;;
  x64 | x86) ;;
  *) die "--arch must be x64, x86 or all, not '$archs'" ;;
esac
if [ -n "$key$cert" ] && { [ -z "$key" ] || [ -z "$cert" ]; }; then die "--key and --cert go together"; fi
out=${out:-$root/build/releases/$version}
build=$(realpath -m "$build")

cross_of() { [ "$1" = x86 ] && echo i686-w64-mingw32 || echo x86_64-w64-mingw32; }
tools=(cmake ninja osslsigncode wixl zip openssl sha256sum)
for arch in $archs; do tools+=("$(cross_of $arch)-g++" "$(cross_of $arch)-objcopy" "$(cross_of $arch)-strip"); done
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || die "needs $tool (bash scripts/install-deps.sh; msitools gives wixl)"
done

rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# --- the publisher ----------------------------------------------------------
if [ -z "$key" ]; then
  mkdir -p "$out/test-publisher"
  key=$out/test-publisher/publisher.key
  cert=$out/test-publisher/publisher.crt
  openssl req -x509 -newkey rsa:3072 -nodes -days 825 -keyout "$key" -out "$cert" \
    -subj "/CN=Fetchora TEST publisher (not for release)" 2>/dev/null
  {
    echo "################################################################################"
    echo "# WARNING: no --key/--cert given. This release is signed by a THROW-AWAY TEST"
    echo "# publisher made just now ($out/test-publisher)."
    echo "# Its programs trust only that test key for updates. Do not give it to users."
    echo "################################################################################"
  } >&2
fi
[ -f "$key" ] || die "no key file $key"
[ -f "$cert" ] || die "no certificate file $cert"
cert_der=$(mktemp)
trap 'rm -f "$cert_der"' EXIT
openssl x509 -in "$cert" -outform DER -out "$cert_der" 2>/dev/null ||
  openssl x509 -inform DER -in "$cert" -outform DER -out "$cert_der" 2>/dev/null ||
  die "$cert is no X.509 certificate (PEM or DER)"
thumbprint=$(sha256sum "$cert_der" | cut -d' ' -f1)
echo "publisher: $(openssl x509 -inform DER -in "$cert_der" -noout -subject), SHA-256 $thumbprint"

# --- the Windows program, one architecture at a time ------------------------
# release_arch ARCH: builds, strips and signs the program and the library
# of ARCH, packs them into the signed installer and the zip, and adds them
# to the update site.
release_arch() {
  local arch=$1 cross preset arch_build symbols stage f
  cross=$(cross_of "$arch")
  if [ "$arch" = x64 ]; then
    preset=windows arch_build=$build symbols=$out/symbols
  else
    preset=windows-$arch arch_build=$build-$arch symbols=$out/symbols/$arch
  fi
  bash scripts/build-sqlcipher-mingw.sh --arch "$arch" >/dev/null
  # With debug information: it goes to symbols/, which reads the crash dumps.
  cmake --preset "$preset" -B "$arch_build" -DFETCHORA_VERSION="$version" -DFETCHORA_WEB_SERVER="$site" \
    -DFETCHORA_TRUSTED_PUBLISHER="$thumbprint" -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG -g" \
    -DFETCHORA_CRASH_TEST=OFF >"$out/.configure.log" ||
    { cat "$out/.configure.log" >&2; die "configuring for $arch failed"; }
  rm -f "$out/.configure.log"
  cmake --build "$arch_build" -j2 --target Fetchora daZurazo >"$out/.build.log" 2>&1 ||
    { tail -40 "$out/.build.log" >&2; die "the $arch build failed (whole log: $out/.build.log)"; }
  rm -f "$out/.build.log"

  # --- stripped and signed binaries -----------------------------------------
  stage=$arch_build/release-stage
  rm -rf "$stage"
  mkdir -p "$stage" "$symbols"
  for f in Fetchora.exe daZurazo.dll; do
    $cross-objcopy --only-keep-debug "$arch_build/app/$f" "$symbols/$f.debug"
    $cross-strip --strip-all -o "$stage/$f.unsigned" "$arch_build/app/$f"
    $cross-objcopy --add-gnu-debuglink="$symbols/$f.debug" "$stage/$f.unsigned"
    sign "$stage/$f.unsigned" "$stage/$f" Fetchora
    rm "$stage/$f.unsigned"
  done

  # --- the installer --------------------------------------------------------
  cp "$root/app/win32/icons/running.ico" "$stage/Fetchora.ico"
  local msi=Fetchora-$version-$arch.msi
  (cd "$stage" && wixl -a "$arch" -D Arch="$arch" -D Version="$msi_version" -D Site="$site" -D SourceDir=. \
    -o "$stage/$msi.unsigned" "$root/packaging/Fetchora.wxs" 2> >(grep -v 'GLib-GObject-WARNING\|^$' >&2))
  sign "$stage/$msi.unsigned" "$out/$msi" "Fetchora $version"

  # --- the portable zip -----------------------------------------------------
  local portable=$stage/portable
  mkdir -p "$portable"
  cp "$stage/Fetchora.exe" "$stage/daZurazo.dll" "$portable/"
  # Notepad reads UTF-8 with a byte-order mark and CR LF line ends.
  {
    printf '\xef\xbb\xbf'
    sed -e "s/@VERSION@/$version/g" "$root/packaging/portable-readme.txt" | sed 's/$/\r/'
  } >"$portable/README.txt"
  local zip_name=Fetchora-$version-$arch.zip
  (cd "$portable" && zip -q -X -j "$out/$zip_name" Fetchora.exe daZurazo.dll README.txt)

  # --- the update site ------------------------------------------------------
  bash "$root/scripts/release-site.sh" "$out/site" "$version" "$site" "$arch" "$stage/Fetchora.exe" \
    "$stage/daZurazo.dll" "$out/$msi" "$out/$zip_name"
  packages+=("$msi" "$zip_name")
}

sign() {  # sign IN OUT DESCRIPTION
  local args=(sign -certs "$cert" -key "$key" -h sha256 -n "$3" -i "$site" -in "$1" -out "$2")
  [ -z "$pass_file" ] || args+=(-readpass "$pass_file")
  [ -z "$timestamp" ] || args+=(-ts "$timestamp")
  osslsigncode "${args[@]}" >/dev/null || die "signing $1 failed"
  # A self-signed certificate is its own root; one from a CA chains to the system's roots.
  osslsigncode verify -CAfile "$cert" -in "$2" >/dev/null 2>&1 || osslsigncode verify -in "$2" >/dev/null 2>&1 ||
    die "the signature of $2 does not verify"
}

# Windows Installer versions are numbers: 15.12.01 is 15.12.1.
IFS=. read -r v1 v2 v3 <<<"$version"
msi_version=$((10#$v1)).$((10#$v2)).$((10#$v3))
((10#$v1 < 256 && 10#$v2 < 256)) || die "a package version takes at most 255.255.65535"

cd "$root"
packages=()
for arch in $archs; do release_arch "$arch"; done

# --- sums -------------------------------------------------------------------
(cd "$out" && find "${packages[@]}" site symbols -type f | LC_ALL=C sort | xargs -d '\n' sha256sum >SHA256SUMS)
echo "release $version in $out:"
(cd "$out" && find . -type f ! -path './test-publisher/*' | LC_ALL=C sort | sed 's|^\./|  |')
