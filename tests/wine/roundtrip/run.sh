#!/usr/bin/env bash
# A receive round trip under Wine (zh_CN, Xvfb, a fresh prefix): fakeqq.exe,
# started as QQ.exe, offers two files and a folder in one chat (one file
# never arrives) and five files at once in another; Fetchora.exe (with
# daZurazo.dll) runs a task that starts by itself. Checked from outside: the
# files at their templated paths, the database rows read with the program's
# password, the messages QQ sent, the chat windows closed after receiving,
# the program's diagnostics log. Screenshots go to build/wine-shots/roundtrip/.
#
#   tests/wine/roundtrip/run.sh [BUILD_DIR]      (build/windows, or build/windows-x86 for the 32-bit
#                                                 program; its screenshots go to roundtrip-x86/)
#   LOADED=1 tests/wine/roundtrip/run.sh [BUILD_DIR]   the same on a busy machine
#     (a CPU hog per core and a compile loop, see load.sh)
#   BOX_UNREADABLE=1 ...   the client's input boxes cannot be read from outside, as QQ's own
#     (the program then cannot see what stands in them)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
here=$root/tests/wine/roundtrip
cd "$root"
. scripts/wine-lib.sh

for f in app/Fetchora.exe app/daZurazo.dll tests/wine/roundtrip/fakeqq.exe; do
  [ -f "$build/$f" ] || { echo "missing $build/$f (build the windows preset)" >&2; exit 1; }
done
command -v sqlcipher >/dev/null || { echo "needs the sqlcipher command (package sqlcipher)" >&2; exit 1; }
started=$(date +%s)
arch_suffix=
[ "$(windows_build_arch "$build")" = x64 ] || arch_suffix=-$(windows_build_arch "$build")
wine_begin "roundtrip${LOADED:+-loaded}${BOX_UNREADABLE:+-unreadable}$arch_suffix"
if [ -n "${LOADED:-}" ]; then
  . "$here/load.sh"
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

# --- the program, with settings that start a task by themselves ------------
mkdir -p "$WINE_WORK/app" "$WINE_WORK/qq" "$WINE_WORK/out"
cp "$build/app/Fetchora.exe" "$build/app/daZurazo.dll" "$WINE_WORK/app/"
# The client's process image must be QQ.exe.
cp "$build/tests/wine/roundtrip/fakeqq.exe" "$WINE_WORK/qq/QQ.exe"
cp "$here/roundtrip.script" "$WINE_WORK/qq/roundtrip.script"
data=$WINE_APPDATA/Morvane
mkdir -p "$data"
signature=某某设计工作室
# A task at start; the listen timer every 100 s (entry 7), so the hook library
# alone reports the chats within the run; all three messages; chats closed
# after receiving (entry 2); files under <日期>\<昵称>\<QQ> in a Chinese folder.
base='C:\接收文件\'
printf '%s\r\n' '[SETTING]' ckAutoStart=1 EdtCkFileTime=7 CkStart=1 ckEnd=1 ckFail=1 CkFinishFile=2 \
  "GlobalPath=$base" 'GlobalStyle=<日期>\<昵称>\<QQ>' 'GlobalFile=<文件名>' "GlobalUser=$signature" |
  iconv -f UTF-8 -t GBK >"$data/Setting.ini"
export APPDATA=$WINE_APPDATA_WIN
wine_run "$WINE_WORK/fetchora.log" "$WINE_WORK/app/Fetchora.exe"
wait_for_file "$data/mvData.dll" 40 || fail "the program did not open its database"
sleep 2
echo "program up after $(elapsed) s"
probe() { wine "$WINE_WORK/qq/QQ.exe" "$@" 2>/dev/null | tr -d '\r'; }

# The diagnostics window keeps the log lines written while it is open:
# Shift+F9 over the main window, then the access code. Without a window
# manager the keyboard follows the pointer.
wait_for_window() {  # wait_for_window CLASS SECONDS: prints "left top width height"
  local i r
  for i in $(seq 1 "$2"); do
    r=$(probe --rect "$1") && { echo "$r"; return 0; }
    sleep 0.5
  done
  return 1
}
read -r ml mt mw mh <<<"$(probe --rect TFetchora)" || true
if [ -n "${mh:-}" ]; then
  click $((ml + mw / 2)) $((mt + 10))
  pointer $((ml + mw / 2)) $((mt + mh / 2))
  pointer keys Shift+F9
  # The access code box is a dialog of its own.
  if box=$(wait_for_window '#32770' 10); then
    read -r bl bt bw bh <<<"$box"
    pointer $((bl + bw / 2)) $((bt + bh / 2))
    pointer keys 8 8 3 0 4 1 7 Return
    wait_for_window TLogForm 10 >/dev/null || true
  fi
  pointer 1000 740
fi
probe --rect TLogForm >/dev/null || fail "the diagnostics window did not open"
probe --show TLogForm minimise || true  # it keeps collecting lines

# --- the QQ side -----------------------------------------------------------
out=$WINE_WORK/out
log=$out/fakeqq.log
wine_run "$WINE_WORK/fakeqq.log" "$WINE_WORK/qq/QQ.exe" "$(winpath "$WINE_WORK/qq/roundtrip.script")" \
  --out "$(winpath "$out")" --hold-ms 2000 --receive-folder 'C:\QQFiles' ${BOX_UNREADABLE:+--box-unreadable}

# Screenshots of the moments that matter, taken when the client's journal
# reaches them; a dialog that was confirmed waits (hold) until its shot is
# taken. The round trip is over when both chats were closed.
declare -A taken=()
shot_on() {  # shot_on NAME PATTERN: once, when the journal has a line matching PATTERN
  [ -z "${taken[$1]:-}" ] || return 0
  grep -qE -- "$2" "$log" 2>/dev/null || return 0
  taken[$1]=1
  shot "$1"
}
limit=90
[ -n "${LOADED:-}" ] && limit=240
deadline=$(($(date +%s) + limit))
while [ "$(date +%s)" -lt "$deadline" ]; do
  for flag in "$out"/hold-*.flag; do
    [ -e "$flag" ] || continue
    name=$(basename "$flag" .flag)
    [ -e "$out/$name.ack" ] && continue
    sleep 0.3
    shot "dialog-filled-${name#hold-}"
    touch "$out/$name.ack"
  done
  shot_on 1-alice-offer '^[0-9]+ alice offer '
  shot_on 2-alice-start-message '^[0-9]+ alice sent 1$'
  shot_on 3-alice-receiving '^[0-9]+ alice dialog path '
  shot_on 4-bob-offers '^[0-9]+ bob offer 说明'
  shot_on 5-bob-receiving '^[0-9]+ bob dialog path '
  shot_on 6-bob-finished-message '^[0-9]+ bob sent 2$'
  shot_on 7-alice-failed-message '^[0-9]+ alice sent 2$'
  shot_on 8-resumed '^[0-9]+ alice2 resume '
  if [ -n "${ROUNDTRIP_TRACE:-}" ]; then
    { date +%T.%N; wine "$WINE_WORK/qq/QQ.exe" --windows 2>/dev/null; } >>"$out/windows.txt"
  fi
  if grep -q '^[0-9]* alice closed' "$log" 2>/dev/null && grep -q '^[0-9]* bob closed' "$log" 2>/dev/null &&
    grep -q '^[0-9]* alice2 closed' "$log" 2>/dev/null; then
    break
  fi
  sleep 0.2
done
# The program's password for its database (the setting's default). The program may hold
# the file for a moment: the reads wait for it.
password=qmtv
db() { sqlcipher -cmd '.timeout 10000' "$data/mvData.dll" "PRAGMA key='$password';" "$1" 2>&1 | grep -v '^ok$' || true; }
# The resumed file's row closes a watcher cycle or two after the file came.
for _ in $(seq 1 40); do
  [ "$(db "SELECT State || '|' || Succed FROM RevFile WHERE Name = '失败的文件.zip';")" = "1|1" ] && break
  sleep 0.5
done
echo "round trip over after $(elapsed) s; the client's journal (milliseconds since it started):"
cat "$log"

# --- the program's own account: its diagnostics panes, channels 0 to 3 --------
probe --texts TLogForm >"$out/diagnostics.txt" || true
probe --show TLogForm restore || true
sleep 1
shot 9a-diagnostics
echo "--- the program's diagnostics log"
cat "$out/diagnostics.txt"
# "Acc Error" is the version check's AccessibleObjectFromPoint over the bare
# desktop, which fails under Wine (wine-differences.md); any other is a fault.
grep -nE 'Error|Fial|not QQ' "$out/diagnostics.txt" | grep -v ':Acc Error$' && fail "error lines in the diagnostics log"
for nick in 张三 李四; do
  # The listen timer runs every 100 s: within the run only the hook library reports the chats.
  grep -q "AppMsg:CHeckFile:$nick" "$out/diagnostics.txt" ||
    fail "chat $nick was never handed to the worker (did daZurazo.dll report it?)"
done

read -r ll lt lw _ <<<"$(probe --rect TLogForm)" || true
[ -n "${lw:-}" ] && click $((ll + lw - 12)) $((lt + 11))  # its close box
sleep 0.5

# --- the records grid afterwards -------------------------------------------
read -r ml mt mw _ <<<"$(probe --rect TFetchora)" || true
if [ -n "${mw:-}" ]; then
  click $((ml + mw / 2)) $((mt + 10))  # the caption brings the window to the front
  read -r tl tt _ <<<"$(probe --rect TFetchora SysTabControl32)" || true
  [ -n "${tt:-}" ] && click $((tl + 2 + 3 * 100 + 50)) $((tt + 12))  # the tab "接收记录"
  sleep 1.5
else
  fail "no main window of the program"
fi
shot 9b-records

# --- checks from outside ---------------------------------------------------
# The day the program stamped (<日期>), should the run pass midnight.
day=$(db "SELECT substr(iDate, 1, 10) FROM RevFile ORDER BY ID LIMIT 1;")
[ -n "$day" ] || day=$(date +%F)
files=$WINEPREFIX/drive_c/接收文件/$day
batch=(效果图A.jpg 效果图B.jpg '合同 草稿.docx' 清单.xlsx 说明.txt)
sizes=(2048 3072 4096 512 100)
check_file() {  # check_file PATH BYTES
  if [ ! -f "$1" ]; then
    fail "no file at ${1#"$WINEPREFIX"/}"
  elif [ "$(stat -c %s "$1")" != "$2" ]; then
    fail "${1#"$WINEPREFIX"/} has $(stat -c %s "$1") bytes, not $2"
  fi
}
check_file "$files/张三/10001/报价单.txt" 1200
check_file "$files/张三/10001/设计稿/content.bin" 640  # a folder offer
check_file "$files/张三/10001/失败的文件.zip" 800  # failed at first, then resumed
for i in "${!batch[@]}"; do check_file "$files/李四/10001/${batch[$i]}" "${sizes[$i]}"; done

# The rows, read with the program's own database password.
rows=$(db "SELECT State, Succed, QQ, Nick, Name, Path, File FROM RevFile ORDER BY ID;")
expected_rows=$(
  folder="C:\\接收文件\\$day\\张三\\10001"
  echo "1|1|10001|张三|报价单.txt|$folder|$folder\\报价单.txt"
  echo "1|1|10001|张三|设计稿|$folder|$folder\\设计稿"
  echo "1|1|10001|张三|失败的文件.zip|$folder|$folder\\失败的文件.zip"
  folder="C:\\接收文件\\$day\\李四\\10001"
  for n in "${batch[@]}"; do echo "1|1|10001|李四|$n|$folder|$folder\\$n"; done
)
# On a busy machine an offer may be saved a scan later, so its row comes
# later too: there the rows are compared in any order.
if [ -n "${LOADED:-}" ]; then
  rows=$(sort <<<"$rows")
  expected_rows=$(sort <<<"$expected_rows")
fi
[ "$rows" = "$expected_rows" ] || fail "database rows:"$'\n'"$rows"$'\n'"expected:"$'\n'"$expected_rows"

# What QQ sent: exactly what stood in the input box at Alt+S.
crlf=$'\r\n'
start_text="您好，现在是Fetchora，请在文件名上标明规格要求${crlf}如有接收失败或中断，请重新发送！${crlf}接收文件开始:"
check_sent() {  # check_sent CHAT N EXPECTED
  local f=$out/sent-$1-$2.txt
  if [ ! -f "$f" ]; then
    fail "no message $2 sent in chat $1"
  elif [ "$(cat "$f")" != "$3" ]; then
    fail "message $2 of chat $1:"$'\n'"$(cat -A "$f")"$'\n'"expected:"$'\n'"$(printf '%s' "$3" | cat -A)"
  fi
}
names=${batch[0]}
for n in "${batch[@]:1}"; do names+="$crlf$n"; done
check_sent alice 1 "${start_text}报价单.txt${crlf}设计稿${crlf}失败的文件.zip${crlf}${signature}"
# told CHAT: the names told after the start message, one a line, each as
# "fail NAME" or "ok NAME"; a line "bad ..." for a finished message whose
# count does not match its names, or a message of another kind.
told() {
  local f body n names count
  for f in $(ls "$out"/sent-"$1"-*.txt 2>/dev/null | sort -V | tail -n +2); do
    body=$(cat "$f")
    body=${body%"${crlf}${signature}"}
    case $body in
      "接收文件失败:${crlf}"*) echo "fail ${body#"接收文件失败:${crlf}"}" ;;
      "成功接收（"*)
        n=${body#成功接收（}
        n=${n%%）*}
        names=${body#*"(文件夹):${crlf}"}
        count=$(printf '%s\n' "${names//$crlf/$'\n'}" | wc -l)
        [ "$count" = "$n" ] || echo "bad count: $n files told, $count named"
        while IFS= read -r n; do echo "ok $n"; done <<<"${names//$crlf/$'\n'}"
        ;;
      *) echo "bad message: $body" ;;
    esac
  done
}
if [ -z "${LOADED:-}" ]; then
  check_sent alice 2 "接收文件失败:${crlf}失败的文件.zip${crlf}${signature}"
  check_sent alice 3 "成功接收（2）文件(文件夹):${crlf}报价单.txt${crlf}设计稿${crlf}${signature}"
else
  # Offers saved a scan apart are told apart: each name once, rightly.
  got=$(told alice | sort)
  want=$(printf '%s\n' "fail 失败的文件.zip" "ok 报价单.txt" "ok 设计稿" | sort)
  [ "$got" = "$want" ] || fail "chat alice told:"$'\n'"$got"$'\n'"expected:"$'\n'"$want"
fi
check_sent bob 1 "${start_text}${names}${crlf}${signature}"
check_sent bob 2 "成功接收（5）文件(文件夹):${crlf}${names}${crlf}${signature}"
# The resumed file's row is the failed one reopened; it follows the chat that
# offered the resume, so the finished message reaches that chat and closes it.
check_sent alice2 1 "${start_text}失败的文件.zip${crlf}${signature}"
check_sent alice2 2 "成功接收（1）文件(文件夹):${crlf}失败的文件.zip${crlf}${signature}"
declare -A last_sent=([alice]=3 [bob]=2 [alice2]=2)
[ -n "${LOADED:-}" ] && last_sent[alice]=4
for chat in alice bob alice2; do
  [ -e "$out/sent-$chat-$((last_sent[$chat] + 1)).txt" ] && fail "chat $chat: more messages sent than expected"
  grep -q "^[0-9]* $chat closed$" "$log" || fail "chat $chat was not closed after receiving"
done
# On a quiet machine every dialog is filled. On a busy one QQ may take a
# click after its list moved, and a folder dialog then cannot be told to be
# the offer's own: the program closes it unfilled and clicks the offer
# again, so every cancelled dialog must be followed by one of that offer.
if [ -z "${LOADED:-}" ]; then
  grep -q 'dialog cancelled' "$log" && fail "a dialog was cancelled"
else
  while read -r at chat name; do
    awk -v at="$at" -v chat="$chat" -v name="$name" \
      '$1 > at && $2 == chat && $3 == "dialog" && $4 != "cancelled" && $4 != "path" &&
       substr($0, length($0) - length(name) + 1) == name { found = 1 } END { exit !found }' "$log" ||
      fail "the dialog of $name in chat $chat was cancelled and never came again"
  done < <(sed -n 's/^\([0-9]*\) \([a-z0-9]*\) dialog cancelled \(.*\)$/\1 \2 \3/p' "$log")
fi
for s in dialog-filled-alice-1 dialog-filled-alice-2 dialog-filled-alice-3 dialog-filled-bob-all1 8-resumed 9b-records; do
  [ -f "$WINE_SHOTS/$s.png" ] || fail "no screenshot $s"
done

if ((failures)); then
  echo "roundtrip: $failures failure(s) after $(elapsed) s" >&2
  exit 1
fi
echo "roundtrip passed in $(elapsed) s; screenshots in $WINE_SHOTS"
