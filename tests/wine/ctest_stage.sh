#!/usr/bin/env bash
# Runs one Windows stage for ctest, which counts exit code 77 as skipped:
# without the Windows build, or without Wine and Xvfb, the stage cannot
# run and says why. (scripts/run-wine-tests.sh runs the stages directly,
# where a missing build fails.)
#
#   tests/wine/ctest_stage.sh STAGE_SCRIPT BUILD_DIR
stage=$1
build=$2
for f in app/Fetchora.exe app/daZurazo.dll; do
  if [ ! -e "$build/$f" ]; then
    echo "skipped: no Windows build ($build/$f is missing; cmake --preset windows &&" \
      "cmake --build --preset windows)"
    exit 77
  fi
done
for tool in wine Xvfb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (bash scripts/install-deps.sh)"
    exit 77
  fi
done
exec bash "$stage" "$build"
