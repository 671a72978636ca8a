#!/usr/bin/env bash
# The program's memory under Wine (zh_CN, Xvfb, a fresh prefix): the working
# set of Fetchora.exe (with daZurazo.dll, a task started by itself) beside a
# trivial Win32 window (memory-baseline.exe), sampled from inside Windows by
# memory-probe.exe every 200 ms: the program alone, then idle with ten QQ
# chats open (fakeqq.exe as QQ.exe), then while it receives files from two of
# them. Prints a table; fails when the program's own share (its working set
# less the trivial window's) passes 25 MB idle or while receiving.
#
#   tests/wine/memory/run.sh [BUILD_DIR]
#   LOADED=1 tests/wine/memory/run.sh [BUILD_DIR]   the same on a busy machine
#     (the round trip's load.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
here=$root/tests/wine/memory
cd "$root"
. scripts/wine-lib.sh

for f in app/Fetchora.exe app/daZurazo.dll tests/wine/roundtrip/fakeqq.exe tests/wine/memory/memory-baseline.exe \
  tests/wine/memory/memory-probe.exe; do
  [ -f "$build/$f" ] || { echo "missing $build/$f (build the windows preset)" >&2; exit 1; }
done
limit_mb=25
# How long the program may take to look at the ten chats, and to receive.
look_limit=30 receive_limit=90
[ -n "${LOADED:-}" ] && look_limit=60 receive_limit=240
started=$(date +%s)
wine_begin "memory${LOADED:+-loaded}"
if [ -n "${LOADED:-}" ]; then
  . "$root/tests/wine/roundtrip/load.sh"
  trap 'load_end; wine_end' EXIT
  load_begin "$root"
fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
winpath() { echo "Z:${1//\//\\}"; }
elapsed() { echo $(($(date +%s) - started)); }
probe() { wine "$WINE_WORK/qq/QQ.exe" "$@" 2>/dev/null | tr -d '\r'; }

mkdir -p "$WINE_WORK/app" "$WINE_WORK/qq" "$WINE_WORK/out" "$WINE_WORK/tools"
# Stripped as the release ships them (scripts/release.sh): Wine reads the
# debug sections of an image into memory with the rest.
cross=x86_64-w64-mingw32
[ "$(windows_build_arch "$build")" = x86 ] && cross=i686-w64-mingw32
for f in Fetchora.exe daZurazo.dll; do $cross-strip --strip-all -o "$WINE_WORK/app/$f" "$build/app/$f"; done
cp "$build/tests/wine/roundtrip/fakeqq.exe" "$WINE_WORK/qq/QQ.exe"
cp "$here/memory.script" "$WINE_WORK/qq/memory.script"
cp "$build/tests/wine/memory/memory-baseline.exe" "$build/tests/wine/memory/memory-probe.exe" "$WINE_WORK/tools/"
out=$WINE_WORK/out
log=$out/fakeqq.log
samples=$out/samples.txt
phase_file=$out/phase.txt
set_phase() {  # whole, so the probe never reads half a word
  echo "$1" >"$phase_file.new"
  mv "$phase_file.new" "$phase_file"
  echo "phase $1 after $(elapsed) s"
}

# A task at start; the listen timer every 3 s (entry 0), so the program
# passes over the ten chats several times while they are idle; all three
# messages; chats closed after receiving; files under <日期>\<昵称>\<QQ>.
data=$WINE_APPDATA/Morvane
mkdir -p "$data"
printf '%s\r\n' '[SETTING]' ckAutoStart=1 EdtCkFileTime=0 CkStart=1 ckEnd=1 ckFail=1 CkFinishFile=2 \
  'GlobalPath=C:\接收文件\' 'GlobalStyle=<日期>\<昵称>\<QQ>' 'GlobalFile=<文件名>' 'GlobalUser=某某设计工作室' |
  iconv -f UTF-8 -t GBK >"$data/Setting.ini"
export APPDATA=$WINE_APPDATA_WIN

# --- both programs, and the probe ------------------------------------------
set_phase start
wine_run "$WINE_WORK/probe.log" "$WINE_WORK/tools/memory-probe.exe" watch "$(winpath "$phase_file")" \
  "$(winpath "$samples")" memory-baseline.exe Fetchora.exe
wine_run "$WINE_WORK/baseline.log" "$WINE_WORK/tools/memory-baseline.exe"
wine_run "$WINE_WORK/fetchora.log" "$WINE_WORK/app/Fetchora.exe"
wait_for_file "$data/mvData.dll" 40 || fail "the program did not open its database"
for _ in $(seq 1 120); do
  probe --rect TFetchora >/dev/null && probe --rect MemoryBaseline >/dev/null && break
  sleep 0.25
done
probe --rect TFetchora >/dev/null || fail "the program showed no main window"
probe --rect MemoryBaseline >/dev/null || fail "the trivial window did not show"
echo "both programs up after $(elapsed) s"
sleep 3
set_phase alone
sleep 5

# --- ten chats, idle ---------------------------------------------------------
set_phase chats
wine_run "$WINE_WORK/fakeqq.log" "$WINE_WORK/qq/QQ.exe" "$(winpath "$WINE_WORK/qq/memory.script")" \
  --out "$(winpath "$out")" --receive-folder 'C:\QQFiles'
chats=10
looked() { cat "$log" 2>/dev/null | grep -c ' tree asked$' || true; }
deadline=$(($(date +%s) + look_limit))
while [ "$(looked)" -lt "$chats" ] && [ "$(date +%s)" -lt "$deadline" ]; do sleep 0.25; done
[ "$(looked)" -ge "$chats" ] || fail "the program looked at $(looked) of the $chats chats"
echo "the program looked at every chat after $(elapsed) s"
# Two more listen passes over the ten chats, then the idle figures.
sleep 6
set_phase idle
sleep 12
# The program's requests (the banner's at start, whose completion runs the
# update check) ran in fetch processes: WinHTTP and the TLS libraries it
# loads are not in the program.
modules=$(WINEDEBUG=-all wine "$WINE_WORK/tools/memory-probe.exe" modules Fetchora.exe 2>&1 | tr -d '\r')
echo "$modules" | grep -qx 'fetchora.exe' || fail "the probe could not list the program's modules: $modules"
for m in winhttp.dll crypt32.dll bcrypt.dll; do
  echo "$modules" | grep -qx "$m" && fail "the program has $m loaded"
done

# --- receiving from two of them ----------------------------------------------
set_phase receiving
touch "$out/receive.ack"
closed() { grep -q "^[0-9]* $1 closed$" "$log" 2>/dev/null; }
deadline=$(($(date +%s) + receive_limit))
while ! { closed alice && closed bob; } && [ "$(date +%s)" -lt "$deadline" ]; do sleep 0.25; done
closed alice && closed bob || fail "the program did not finish receiving from both chats"
sleep 2
set_phase stop
probe_pid=${WINE_PIDS[0]}
for _ in $(seq 1 20); do
  kill -0 "$probe_pid" 2>/dev/null || break
  sleep 0.25
done
echo "receiving over after $(elapsed) s; the client's journal (milliseconds since it started):"
cat "$log"
shot end

# Every offered file arrived (the receiving really happened).
received=$(cd "$WINEPREFIX/drive_c" && find 接收文件 -type f 2>/dev/null | wc -l || true)
[ "$received" = 8 ] || fail "$received of 8 files received"

# --- the figures -------------------------------------------------------------
[ -s "$samples" ] || { fail "the probe wrote no samples (see $WINE_WORK/probe.log)"; touch "$samples"; }
# The largest of a phase's samples of a program: its working set (field 5)
# or its private bytes (field 7). The lifetime peak is the last sample's.
largest() {  # largest PHASE IMAGE FIELD
  awk -v p="$1" -v i="$2" -v f="$3" '$2 == p && $3 == i && $4 != 0 && $f > m { m = $f } END { print m + 0 }' "$samples"
}
count() { awk -v p="$1" -v i="$2" '$2 == p && $3 == i && $4 != 0' "$samples" | wc -l; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
peak=$(awk '$3 == "Fetchora.exe" && $4 != 0 { p = $6 } END { print p + 0 }' "$samples")
echo
echo "MB (2^20 bytes), a phase's largest sample   working set: window program share   private: window program share"
for phase in alone idle receiving; do
  case $phase in
    alone) what="program alone, no chats" ;;
    idle) what="ten chats, idle" ;;
    receiving) what="receiving from two of them" ;;
  esac
  base=$(largest "$phase" memory-baseline.exe 5)
  prog=$(largest "$phase" Fetchora.exe 5)
  base_private=$(largest "$phase" memory-baseline.exe 7)
  prog_private=$(largest "$phase" Fetchora.exe 7)
  printf '%-43s %20s %7s %5s %16s %7s %5s\n' "$what" "$(mb "$base")" "$(mb "$prog")" "$(mb $((prog - base)))" \
    "$(mb "$base_private")" "$(mb "$prog_private")" "$(mb $((prog_private - base_private)))"
  if [ "$(count "$phase" Fetchora.exe)" = 0 ] || [ "$(count "$phase" memory-baseline.exe)" = 0 ]; then
    fail "no samples of both programs in phase $phase (see $samples)"
  elif [ "$phase" != alone ] && ((prog - base > limit_mb * 1048576)); then
    fail "the program's own share $phase is $(mb $((prog - base))) MB, over $limit_mb MB"
  fi
done
echo "the program's peak working set since its start: $(mb "$peak") MB"
echo "samples with a fetch process of the program running: $(awk '$3 == "Fetchora.exe" && $8 > 0' "$samples" | wc -l)"
cp "$samples" "$WINE_SHOTS/samples.txt"

if ((failures)); then
  echo "memory: $failures failure(s) after $(elapsed) s" >&2
  exit 1
fi
echo "memory passed in $(elapsed) s; the samples and a screenshot in $WINE_SHOTS"
