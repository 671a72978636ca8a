#!/usr/bin/env bash
# Installs what is needed, builds the program against the simulated desktop
# and runs the demonstration scenario. Only the scenario's report goes to
# standard output; install and build progress go to stderr in short form,
# their full output to build/demo-setup.log.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=build/demo-setup.log
: >"$log"

step() {
  local what=$1
  shift
  echo "fetchora demo: $what" >&2
  if ! "$@" >>"$log" 2>&1; then
    echo "fetchora demo: $what failed; the last lines of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}

step "installing packages" bash scripts/install-deps.sh
step "configuring" cmake --preset linux
step "building fetchora-sim" cmake --build --preset linux -j "$(nproc)" --target fetchora-sim
scenario=${1:-scenarios/demo.json}
root=$(mktemp -d)
echo "fetchora demo: running $scenario (set-up log: $log)" >&2
build/linux/app/fetchora-sim "$scenario" --out build/linux/demo.report.json --root "$root"
cat build/linux/demo.report.json
