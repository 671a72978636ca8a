#!/usr/bin/env bash
# The receive round trip with the program ended by force under Wine (zh_CN,
# Xvfb, a fresh prefix): fakeqq.exe, started as QQ.exe, offers a file and a
# folder in one chat and three files at once in another; Fetchora.exe (with
# daZurazo.dll) is ended with Wine's `taskkill /F` at five moments the
# client names (kill points, fakeqq/kill_points.h): while it types its start
# message into the first chat, while QQ's folder dialog for that chat's
# folder is open, while it types a finished message into that chat, while a
# Save dialog of the second chat is open, and while one of that chat's
# transfers runs. After each kill it starts again on the
# same data. Checked from outside: every
# file once at its templated path and nothing else received, exactly one
# received row per file (read with the program's password), no other row,
# the database's integrity check, every message whole and alone, no text
# left in a chat's input box, both chats closed after receiving.
# Screenshots go to build/wine-shots/kill/.
#
#   tests/wine/kill/run.sh [BUILD_DIR]
#   LOADED=1 tests/wine/kill/run.sh [BUILD_DIR]   the same on a busy machine
#     (the round trip's load.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
here=$root/tests/wine/kill
cd "$root"
. scripts/wine-lib.sh

for f in app/Fetchora.exe app/daZurazo.dll tests/wine/roundtrip/fakeqq.exe; do
  [ -f "$build/$f" ] || { echo "missing $build/$f (build the windows preset)" >&2; exit 1; }
done
command -v sqlcipher >/dev/null || { echo "needs the sqlcipher command (package sqlcipher)" >&2; exit 1; }
started=$(date +%s)
wine_begin "kill${LOADED:+-loaded}"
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

# --- the program, with settings that start a task by themselves ------------
mkdir -p "$WINE_WORK/app" "$WINE_WORK/qq" "$WINE_WORK/out"
cp "$build/app/Fetchora.exe" "$build/app/daZurazo.dll" "$WINE_WORK/app/"
cp "$build/tests/wine/roundtrip/fakeqq.exe" "$WINE_WORK/qq/QQ.exe"
cp "$here/kill.script" "$WINE_WORK/qq/kill.script"
data=$WINE_APPDATA/Morvane
mkdir -p "$data"
signature=某某设计工作室
# As the round trip: a task at start, the listen timer every 100 s (the hook
# library reports the chats), all three messages, chats closed after
# receiving, files under <日期>\<昵称>\<QQ> in a Chinese folder.
printf '%s\r\n' '[SETTING]' ckAutoStart=1 EdtCkFileTime=7 CkStart=1 ckEnd=1 ckFail=1 CkFinishFile=2 \
  'GlobalPath=C:\接收文件\' 'GlobalStyle=<日期>\<昵称>\<QQ>' 'GlobalFile=<文件名>' "GlobalUser=$signature" |
  iconv -f UTF-8 -t GBK >"$data/Setting.ini"
export APPDATA=$WINE_APPDATA_WIN

# The program's Linux process: gone once it is neither there nor a zombie.
alive() { [ -e "/proc/$1" ] && ! grep -qE '^[0-9]+ \(.*\) Z' "/proc/$1/stat" 2>/dev/null; }
copies=0
program_pid=
launch() {  # a copy of the program on the same data; waits for its main window
  copies=$((copies + 1))
  wine_run "$WINE_WORK/fetchora-$copies.log" "$WINE_WORK/app/Fetchora.exe"
  program_pid=${WINE_PIDS[-1]}
  local i
  for i in $(seq 1 120); do
    probe --rect TFetchora >/dev/null && { echo "copy $copies up after $(elapsed) s"; return 0; }
    sleep 0.25
  done
  fail "copy $copies of the program showed no main window"
}
end_program() {  # Wine's taskkill /F (TerminateProcess); waits until the process is gone
  wine taskkill /F /IM Fetchora.exe >>"$WINE_WORK/taskkill.log" 2>&1 || fail "taskkill /F failed: $(tail -1 "$WINE_WORK/taskkill.log")"
  local i
  for i in $(seq 1 100); do
    alive "$program_pid" || break
    sleep 0.1
  done
  alive "$program_pid" && fail "copy $copies outlived taskkill /F"
  wait "$program_pid" 2>/dev/null || true
}

launch
wait_for_file "$data/mvData.dll" 40 || fail "the program did not open its database"

# --- the QQ side, and the kills at its kill points --------------------------
out=$WINE_WORK/out
log=$out/fakeqq.log
points=(typing@alice folder@alice typing=成功接收@alice saveas@bob transfer@bob)
kill_at=$(IFS=,; echo "${points[*]}")
wine_run "$WINE_WORK/fakeqq.log" "$WINE_WORK/qq/QQ.exe" "$(winpath "$WINE_WORK/qq/kill.script")" \
  --out "$(winpath "$out")" --receive-folder 'C:\QQFiles' --kill-at "$kill_at" --kill-typing-units 12

limit=150
[ -n "${LOADED:-}" ] && limit=300
deadline=$(($(date +%s) + limit))
killed=0
closed() { grep -q "^[0-9]* $1 closed$" "$log" 2>/dev/null; }
while [ "$(date +%s)" -lt "$deadline" ]; do
  n=$((killed + 1))
  if ((killed < ${#points[@]})) && [ -e "$out/kill-$n.flag" ]; then
    echo "kill point $n (${points[$((n - 1))]}) after $(elapsed) s"
    kind=${points[$((n - 1))]%@*}
    shot "kill-$n-${kind%=*}"
    end_program
    echo "copy $copies ended after $(elapsed) s"
    touch "$out/kill-$n.ack"
    killed=$n
    launch
    continue
  fi
  closed alice && closed bob && break
  sleep 0.1
done
((killed == ${#points[@]})) || fail "only $killed of ${#points[@]} kill points came (${points[*]})"

password=qmtv
db() { sqlcipher -cmd '.timeout 10000' "$data/mvData.dll" "PRAGMA key='$password';" "$1" 2>&1 | grep -v '^ok$' || true; }
# The last rows close a watcher cycle after their files came.
for _ in $(seq 1 40); do
  [ "$(db "SELECT count(*) FROM RevFile WHERE NOT (State = 1 AND Succed = 1);")" = 0 ] && break
  sleep 0.5
done
echo "round trip over after $(elapsed) s with $copies copies of the program; the client's journal:"
cat "$log"
echo "--- the messages QQ sent (line breaks as |)"
for f in $(ls "$out"/sent-*.txt 2>/dev/null | sort -V); do
  echo "$(basename "$f" .txt): $(tr -d '\r' <"$f" | paste -sd '|')"
done
shot end

# --- checks from outside ---------------------------------------------------
day=$(db "SELECT substr(iDate, 1, 10) FROM RevFile ORDER BY ID LIMIT 1;")
[ -n "$day" ] || day=$(date +%F)
drive=$WINEPREFIX/drive_c
alice_dir=接收文件/$day/张三/10001
bob_dir=接收文件/$day/李四/10001
bob_files=(效果图A.jpg '合同 草稿.docx' 清单.xlsx)
# Every file once where the template puts it, and nothing anywhere else.
files=$(cd "$drive" && find 接收文件 QQFiles -type f -printf '%p %s\n' 2>/dev/null | sort)
want_files=$(
  echo "$alice_dir/报价单.txt 1200"
  echo "$alice_dir/设计稿/content.bin 640"
  echo "$bob_dir/效果图A.jpg 2048"
  echo "$bob_dir/合同 草稿.docx 4096"
  echo "$bob_dir/清单.xlsx 512"
)
want_files=$(sort <<<"$want_files")
[ "$files" = "$want_files" ] || fail "files received:"$'\n'"$files"$'\n'"expected:"$'\n'"$want_files"

# Exactly one received row per file, naming it; no other row.
rows=$(db "SELECT State, Succed, QQ, Nick, Name, Path, File FROM RevFile;" | sort)
want_rows=$(
  folder="C:\\接收文件\\$day\\张三\\10001"
  echo "1|1|10001|张三|报价单.txt|$folder|$folder\\报价单.txt"
  echo "1|1|10001|张三|设计稿|$folder|$folder\\设计稿"
  folder="C:\\接收文件\\$day\\李四\\10001"
  for f in "${bob_files[@]}"; do echo "1|1|10001|李四|$f|$folder|$folder\\$f"; done
)
want_rows=$(sort <<<"$want_rows")
[ "$rows" = "$want_rows" ] || fail "database rows:"$'\n'"$rows"$'\n'"expected:"$'\n'"$want_rows"
integrity=$(sqlcipher -cmd '.timeout 10000' "$data/mvData.dll" "PRAGMA key='$password';" "PRAGMA integrity_check;" 2>&1)
[ -n "$integrity" ] && ! grep -qv '^ok$' <<<"$integrity" || fail "integrity check of the database: $integrity"

# Every message whole and alone: a start message, a finished message or a
# failed one, each ending in the signature, which it holds once.
crlf=$'\r\n'
start_text="您好，现在是Fetchora，请在文件名上标明规格要求${crlf}如有接收失败或中断，请重新发送！${crlf}接收文件开始:"
told() {  # told CHAT: "start NAME", "ok NAME", "fail NAME" or "bad ..." per message line
  local f body n names count
  for f in $(ls "$out"/sent-"$1"-*.txt 2>/dev/null | sort -V); do
    body=$(cat "$f")
    if [[ $body != *"${crlf}${signature}" ]] || [[ ${body%"${crlf}${signature}"} == *"$signature"* ]]; then
      echo "bad message $(basename "$f"): $(cat -A "$f")"
      continue
    fi
    body=${body%"${crlf}${signature}"}
    case $body in
      "$start_text"*)
        names=${body#"$start_text"}
        while IFS= read -r n; do echo "start $n"; done <<<"${names//$crlf/$'\n'}"
        ;;
      "接收文件失败:${crlf}"*) echo "fail ${body#"接收文件失败:${crlf}"}" ;;
      "成功接收（"*）"文件(文件夹):${crlf}"*)
        n=${body#成功接收（}
        n=${n%%）*}
        names=${body#*"(文件夹):${crlf}"}
        count=$(printf '%s\n' "${names//$crlf/$'\n'}" | wc -l)
        [ "$count" = "$n" ] || echo "bad count in $(basename "$f"): $n files told, $count named"
        while IFS= read -r n; do echo "ok $n"; done <<<"${names//$crlf/$'\n'}"
        ;;
      *) echo "bad message $(basename "$f"): $(cat -A "$f")" ;;
    esac
  done
}
# Each offer is announced once in a start message, and each file named once
# in a finished message: a copy started after a kill does not announce again
# the offers whose start message went, although its task start removed
# their rows.
check_told() {  # check_told CHAT NAME...
  local chat=$1 got want n
  shift
  got=$(told "$chat")
  want=$(printf '%s\n' "$@" | sort)
  [ "$(sed -n 's/^ok //p' <<<"$got" | sort)" = "$want" ] &&
    [ "$(sed -n 's/^start //p' <<<"$got" | sort)" = "$want" ] &&
    ! grep -qvE '^(start|ok) ' <<<"$got" ||
    fail "chat $chat told:"$'\n'"$got"$'\n'"expected each of these announced once and received once:"$'\n'"$want"
}
check_told alice 报价单.txt 设计稿
check_told bob "${bob_files[@]}"
# The start message the first copy was typing when it was ended went out
# whole, before anything else in that chat.
[ "$(cat "$out/sent-alice-1.txt" 2>/dev/null)" = "${start_text}报价单.txt${crlf}设计稿${crlf}${signature}" ] ||
  fail "the first message of chat alice is not the whole start message"
grep -n ' box left ' "$log" && fail "a chat was closed with text left in its input box"
for chat in alice bob; do
  closed "$chat" || fail "chat $chat was not closed after receiving"
done

if ((failures)); then
  echo "kill: $failures failure(s) after $(elapsed) s" >&2
  exit 1
fi
echo "kill passed in $(elapsed) s with $copies copies of the program; screenshots in $WINE_SHOTS"
