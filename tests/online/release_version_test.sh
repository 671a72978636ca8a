#!/usr/bin/env bash
# The build and the release command take only versions that installed
# copies compare right (they read 15.12.01 as 151201): three two-digit
# numbers, and a release newer than the one it replaces.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
build() {  # build VERSION ok|refused
  local got=ok
  cmake -DFETCHORA_VERSION="$1" -P "$root/cmake/release_settings.cmake" >/dev/null 2>&1 || got=refused
  [ "$got" = "$2" ] || fail "build $1: $got, expected $2"
}
# release PATTERN ARGS...: the release command stops at its argument checks
# (the site "x" is refused last, so it never builds) with a message that
# contains PATTERN.
release() {
  local pattern=$1 out
  shift
  out=$(bash "$root/scripts/release.sh" "$@" --site x 2>&1)
  [[ $out == *"$pattern"* ]] || fail "release $*: $out"
}

build 15.11.20 ok
build 16.01.05 ok
for v in 16.1.5 15.12.1 15.11 1.2.3.4 15.11.200 beta; do
  build "$v" refused
  release "--version must be three two-digit numbers" --version "$v"
done
release "--site must be" --version 15.12.01 --replaces 15.11.20
release "does not compare as newer" --version 15.11.20 --replaces 15.11.20
release "does not compare as newer" --version 15.12.01 --replaces 16.01.05
# As installed copies read it, 16.1.5 (1615) is older than 15.12.01.
release "--site must be" --version 15.12.01 --replaces 16.1.5
exit $((failures > 0))
