#!/usr/bin/env bash
# The crash report under Wine: a program with the crash report crashes on
# purpose (an access violation, an exception nobody catches, abort); each
# crash leaves a minidump that holds the exception and a line of crash.log
# in the data folder, only the newest five dumps stay, and the symbols name
# the function that crashed. With a Fetchora.exe built with
# -DFETCHORA_CRASH_TEST=ON, its --crash-test start is checked the same way.
#
#   tests/wine/crash/run.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
program=$build/tests/wine/crash/fetchora_crash_stage.exe
[ -x "$program" ] || { echo "missing $program (build the windows preset)" >&2; exit 1; }
cd "$root"
. "$root/scripts/wine-lib.sh"
wine_begin crash
# No crash dialog of Wine's own: the process ends after the report.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w

folder=$WINE_APPDATA/Morvane
folder_win="$WINE_APPDATA_WIN\\Morvane\\"
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

crash() {
  timeout 60 wine "$program" "$folder_win" "$1" >/dev/null 2>&1 || true
  sleep 1  # dumps are named by the second
}

expect_dump() {  # CODE FUNCTION: the newest dump holds that exception
  local dump report
  dump=$(ls "$folder"/Fetchora-crash-*.dmp 2>/dev/null | sort | tail -1)
  [ -n "$dump" ] || { fail "no dump for $1"; return; }
  report=$(python3 scripts/read-crash-dump.py "$dump" --symbols "$(dirname "$program")")
  echo "$report" | sed 's/^/  /'
  grep -q "exception $1" <<<"$report" || fail "the dump does not hold exception $1"
  grep -q "$2" <<<"$report" || fail "the symbols do not name $2"
}

crash access
expect_dump 0xC0000005 CrashOnPurpose
crash terminate
expect_dump 0xE046544C CrashOnPurpose
crash abort
expect_dump 0xE046544C CrashOnPurpose
for _ in 1 2 3; do crash access; done
n=$(ls "$folder"/Fetchora-crash-*.dmp | wc -l)
[ "$n" -eq 5 ] || fail "$n dumps kept, not the newest 5"
lines=$(grep -c ' crash: exception 0x' "$folder/crash.log" || true)
[ "$lines" -eq 6 ] || fail "crash.log has $lines lines, not 6"
sed 's/^/  crash.log: /' "$folder/crash.log"

if [ -x "$build/app/Fetchora.exe" ] && grep -q 'FETCHORA_CRASH_TEST:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  timeout 60 wine "$build/app/Fetchora.exe" --crash-test >/dev/null 2>&1 || true
  dump=$(ls "$folder"/Fetchora-crash-*.dmp | sort | tail -1)
  python3 scripts/read-crash-dump.py "$dump" | grep -q 'Fetchora.exe+' || fail "Fetchora.exe --crash-test left no dump of its own"
fi
[ $failed -eq 0 ] && echo "crash report: ok"
exit $failed
