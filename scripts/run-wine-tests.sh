#!/usr/bin/env bash
# Runs every Windows end-to-end stage under Wine: each tests/wine/*/run.sh,
# one after the other, each on a fresh prefix and bounded in time.
#
#   scripts/run-wine-tests.sh [build/windows]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
cd "$root"
failed=()
for stage in tests/wine/*/run.sh; do
  [ -e "$stage" ] || continue
  name=$(basename "$(dirname "$stage")")
  start=$(date +%s)
  if timeout --kill-after=20 "${WINE_STAGE_LIMIT:-420}" bash "$stage" "$build"; then
    echo "wine stage $name passed ($(($(date +%s) - start)) s)"
  else
    echo "wine stage $name FAILED ($(($(date +%s) - start)) s)" >&2
    failed+=("$name")
  fi
done
((${#failed[@]} == 0)) || { echo "failed wine stages: ${failed[*]}" >&2; exit 1; }
