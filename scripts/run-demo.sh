#!/usr/bin/env bash
# Installs what is needed, builds the program against the simulated desktop
# and runs the demonstration scenario; the report is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$(nproc)" --target fetchora-sim
scenario=${1:-scenarios/demo.json}
root=$(mktemp -d)
build/linux/app/fetchora-sim "$scenario" --out build/linux/demo.report.json --root "$root"
cat build/linux/demo.report.json
