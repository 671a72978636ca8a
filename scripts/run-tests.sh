#!/usr/bin/env bash
# Builds and runs every test natively, then cross-compiles the Windows
# program with warnings as errors so that the Windows build never rots.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh >/dev/null

jobs=$(nproc)
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"

# The encrypted database library for the Windows build (kept in build/).
bash scripts/build-sqlcipher-mingw.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

# Demonstration scenarios must keep running end to end.
if [ -x build/linux/app/fetchora-sim ]; then
  for s in scenarios/*.json; do
    [ -e "$s" ] || continue
    build/linux/app/fetchora-sim "$s" --out "build/linux/$(basename "$s" .json).report.json" \
      --root "$(mktemp -d)" >/dev/null
  done
fi

ctest --preset linux -j "$jobs"

# The unit and simulated-world tests again, under AddressSanitizer and UBSan.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# The Windows program end to end under Wine (tests/wine/*/run.sh).
bash scripts/run-wine-tests.sh build/windows
