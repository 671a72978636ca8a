#!/bin/sh
# Runs the smoke program under Wine on a virtual X display, in a fresh
# prefix that is removed afterwards. Needs wine64, xvfb and xauth.
#   platform/win32/smoke/run-under-wine.sh build/windows/platform/win32/fetchora_win32_smoke.exe
# Optional: FETCHORA_SMOKE_URL (a page that answers 200) and
# FETCHORA_SMOKE_SILENT_URL (a server that accepts and never answers).
set -eu
exe=$(realpath "$1")
prefix=$(mktemp -d /tmp/fetchora-smoke-prefix.XXXXXX)
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all
xvfb-run -a sh -c 'wineboot -i >/dev/null 2>&1; wineserver -w; wine "$0"' "$exe"
