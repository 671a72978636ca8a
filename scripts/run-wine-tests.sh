#!/usr/bin/env bash
# Runs every Windows end-to-end stage under Wine: each tests/wine/*/run.sh,
# one after the other, each on its own copy of a template prefix made anew
# by the first stage, and bounded in time; then the receive round trip once
# more on a busy machine (LOADED=1).
#
#   scripts/run-wine-tests.sh [build/windows]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
cd "$root"
export WINE_TEMPLATE_DIR=$root/build/wine-prefix
rm -rf "$WINE_TEMPLATE_DIR"
failed=()
run_stage() {  # run_stage NAME SCRIPT [VAR=VALUE...]
  local name=$1 stage=$2 start
  shift 2
  start=$(date +%s)
  if env "$@" timeout --kill-after=20 "${WINE_STAGE_LIMIT:-420}" bash "$stage" "$build"; then
    echo "wine stage $name passed ($(($(date +%s) - start)) s)"
  else
    echo "wine stage $name FAILED ($(($(date +%s) - start)) s)" >&2
    failed+=("$name")
  fi
}
for stage in tests/wine/*/run.sh; do
  [ -e "$stage" ] || continue
  run_stage "$(basename "$(dirname "$stage")")" "$stage"
done
# A busy desktop must not split a typed message or lose a step.
[ -e tests/wine/roundtrip/run.sh ] && run_stage roundtrip-loaded tests/wine/roundtrip/run.sh LOADED=1
# The same with input boxes that cannot be read, as QQ's own.
[ -e tests/wine/roundtrip/run.sh ] && run_stage roundtrip-unreadable tests/wine/roundtrip/run.sh BOX_UNREADABLE=1
((${#failed[@]} == 0)) || { echo "failed wine stages: ${failed[*]}" >&2; exit 1; }
