#!/usr/bin/env bash
# The main window under Wine (zh_CN, Xvfb, a fresh prefix): every tab, the
# records grid with rows, its find dialog and export, the message editors,
# the diagnostics window, the tray, a task started and stopped, and the
# close question with each answer. Screenshots go to build/wine-shots/window/;
# window-probe.exe reads the windows' state from outside.
#
#   tests/wine/window/run.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
cd "$root"
. scripts/wine-lib.sh

for f in app/Fetchora.exe app/daZurazo.dll tests/wine/window/window-probe.exe; do
  [ -f "$build/$f" ] || { echo "missing $build/$f (build the windows preset)" >&2; exit 1; }
done
started=$(date +%s)
wine_begin window
shot() {
  import -window root "$WINE_SHOTS/$1.png"
  echo "$(($(date +%s) - started)) s: $1"
}
cp "$build/app/Fetchora.exe" "$build/app/daZurazo.dll" "$build/tests/wine/window/window-probe.exe" "$WINE_WORK/"
data=$WINE_APPDATA/Morvane
settings=$data/Setting.ini
export APPDATA=$WINE_APPDATA_WIN

. "$root/tests/wine/window/helpers.sh"
probe_start
# As a Windows installation has it: the file manager hides known extensions
# (a fresh prefix gets the key only once a file dialog has been open).
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Advanced' /v HideFileExt /t REG_DWORD \
  /d 1 /f >/dev/null 2>&1
# An older copy's start with Windows, written where it was once written.
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
old_run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
wine reg add "$old_run_key" /v MorvaneFetchora /t REG_SZ /d 'C:\Program Files\Fetchora\Fetchora.exe' /f >/dev/null 2>&1
run_value() {  # run_value KEY: the program's Run value there, empty when there is none
  wine reg query "$1" /v MorvaneFetchora 2>/dev/null | tr -d '\r' |
    awk '$1 == "MorvaneFetchora" { sub(/^ *MorvaneFetchora +REG_SZ +/, ""); print }'
}

# --- records in the database before the start ------------------------------
mkdir -p "$data"
today=$(date +%Y-%m-%d)
yesterday=$(date -d yesterday +%Y-%m-%d)
{
  echo "PRAGMA key='qmtv';"
  echo "CREATE TABLE RevFile(ID integer PRIMARY KEY,State integer,iDate datetime,Handle integer,Succed integer,QQ string(30),Nick string(30),Path string(255),Name string(255),File string(255));"
  echo "CREATE TABLE MvConfig(ID integer PRIMARY KEY,iGroup string(15),defName string(35),defText TEXT);"
  nicks=(张三 李四 王五 赵六 Alice 钱七 孙八 Bob 周九)
  for i in 1 2; do
    echo "INSERT INTO RevFile(State,iDate,Handle,Succed,QQ,Nick,Path,Name,File) VALUES(1,'$yesterday 18:0$i:00',100,1,'10001','旧友$i','D:\\接收\\$yesterday\\旧友$i\\','旧报表$i.xls','D:\\接收\\$yesterday\\旧友$i\\旧报表$i.xls');"
  done
  for i in 1 2 3 4 5 6 7 8 9; do
    n=${nicks[$((i - 1))]}
    echo "INSERT INTO RevFile(State,iDate,Handle,Succed,QQ,Nick,Path,Name,File) VALUES(1,'$today 00:00:0$i',200,1,'2000$i','$n','D:\\接收\\$today\\$n\\','设计稿第$i版.psd','D:\\接收\\$today\\$n\\设计稿第$i版.psd');"
  done
  # Neither a failed nor an unfinished offer is listed or counted.
  echo "INSERT INTO RevFile(State,iDate,Handle,Succed,QQ,Nick,Path,Name,File) VALUES(1,'$today 00:00:05',300,2,'30001','失败','','坏文件.zip','');"
  echo "INSERT INTO RevFile(State,iDate,Handle,Succed,QQ,Nick,Path,Name,File) VALUES(2,'$today 00:00:06',300,0,'30001','进行中','D:\\x\\','半截.zip','D:\\x\\半截.zip');"
} | sqlcipher "$data/mvData.dll" >/dev/null

program_pid=
start_program() {
  # The run before must have ended: a second copy only wakes the first one.
  if [ -n "$program_pid" ]; then
    local waited=0
    while kill -0 "$program_pid" 2>/dev/null && ((waited < 80)); do
      sleep 0.25
      waited=$((waited + 1))
    done
    echo "run before ended $((waited / 4)) s after its window"
    ! kill -0 "$program_pid" 2>/dev/null || fail "the run before did not end within 20 s of its window"
  fi
  wine_run "$WINE_WORK/run$1.log" "$WINE_WORK/Fetchora.exe"
  program_pid=${WINE_PIDS[-1]}
  probe wait TFetchora - 40 || { echo "the main window did not appear" >&2; exit 1; }
  sleep 1
  pointer 1000 740
}

echo "$(($(date +%s) - started)) s"
# === first start: the window, its tabs and the records ======================
start_program 1
dump=$(main_dump)
top=$(head -1 <<<"$dump")
check "main window caption" "Fetchora v15.11.20" "$(field 3 "$top")"
check "main window size" "650x420" "$(field 9 "$top")x$(field 10 "$top")"
check "start button" "开始自动接收" "$(caption_of_plan "$dump")"
check "today's count" "9" "$(awk -F'|' 'found { print $3; exit } $3 == "今日接收数量" { found = 1 }' <<<"$dump")"
check "tray icon at the start" "idle" "$(tray_state)"

names=(settings messages limits records about)
marks=("开机自动启动" "开始接收消息" "仅接收文件类型" "" "适用的QQ版本：QQ6.0 至 QQ7.5 其他版本有待验证")
for i in 0 1 2 3 4; do
  show_tab "$i"
  shot "$((i + 1))-${names[$i]}"
  dump=$(main_dump)
  check "tab $i chosen" "tab=$i" "$(awk -F'|' '$2 == "SysTabControl32" { print $11; exit }' <<<"$dump")"
  if [ -n "${marks[$i]}" ]; then
    l=$(awk -F'|' -v t="${marks[$i]}" '$3 == t { print; exit }' <<<"$dump")
    check "'${marks[$i]}' shown on tab $i" "1" "$(field 5 "$l")"
  fi
done

# The grid (tab 4 was last shown before About; show it again).
show_tab 3
grid=$(awk -F'|' '$2 == "SysListView32" { print; exit }' <<<"$(main_dump)")
check "grid rows (received only, newest first)" "rows=11 selected=-1" "$(field 11 "$grid")"
check "grid title row height" "22" \
  "$(field 10 "$(awk -F'|' '$2 == "SysHeader32" && $5 == 1 { print; exit }' <<<"$(main_dump)")")"
# Ctrl+F in the grid: the find dialog; "Bob" is the 2nd newest row.
click_line "$grid"
xy=$(centre_of "$grid")
pointer ${xy% *} ${xy#* }
pointer keys Control_L+f
if probe wait '#32770' '查找' 5; then
  probe settext '#32770' '查找' 101 'bob'
  probe press '#32770' '查找' '查找下一个'
  sleep 0.5
  shot 6-grid-find
  check "row found by the find dialog" "rows=11 selected=1" \
    "$(field 11 "$(awk -F'|' '$2 == "SysListView32" { print; exit }' <<<"$(main_dump)")")"
  probe press '#32770' '查找' '取消'
  probe gone '#32770' '查找' 5 || fail "the find dialog stayed open"
else
  fail "no find dialog on Ctrl+F"
fi

# Sideways the grid goes by whole columns; the number, the date and the
# nickname stay in place.
header_at() { awk -F'|' -v i="$2" '$1 == i { print $2 " " $3 }' <<<"$1"; }
before=$(probe headers TFetchora -)
click_line "$grid"
pointer keys Right
sleep 0.5
shot 6-grid-scrolled
after=$(probe headers TFetchora -)
for i in 0 1 2; do
  check "frozen column $i after scrolling sideways" "$(header_at "$before" $i)" "$(header_at "$after" $i)"
done
check "the file name scrolled out" "0" "$(header_at "$after" 3 | cut -d' ' -f2)"
nick=$(header_at "$after" 2)
check "QQ right after the nickname" "$((${nick% *} + ${nick#* }))" "$(header_at "$after" 4 | cut -d' ' -f1)"
pointer keys Left
sleep 0.5
check "back: the file name in place" "$(header_at "$before" 3)" "$(header_at "$(probe headers TFetchora -)" 3)"

# The grid's menu, then "导出表格": the export window, the Save dialog, the file.
pointer ${xy% *} ${xy#* }
pointer ${xy% *} ${xy#* } right
sleep 0.8
shot 7-grid-menu
pointer keys Down Down Return
if probe wait '#32770' '导出EXCEL' 5; then
  shot 8-export-window
  probe press '#32770' '导出EXCEL' '确定导出Excel'
  if probe wait '#32770' '另存为' 8; then
    shot 9-save-dialog
    probe settext '#32770' '另存为' 0x47c 'Z:'"${WINE_WORK//\//\\}"'\records'
    probe press '#32770' '另存为' '保存(&S)'
    answer_box "导出成功  " "确定"
    [ -s "$WINE_WORK/records.xls" ] || fail "no exported file records.xls"
    LC_ALL=C grep -qaP 'B\x00o\x00b\x00' "$WINE_WORK/records.xls" || fail "the export lacks the rows"
    # The same file again: the program asks its own question, and only it
    # (the Save dialog would ask about records.xls first).
    pointer ${xy% *} ${xy#* }
    pointer ${xy% *} ${xy#* } right
    sleep 0.8
    pointer keys Down Down Return
    probe wait '#32770' '导出EXCEL' 5 && probe press '#32770' '导出EXCEL' '确定导出Excel'
    if probe wait '#32770' '另存为' 8; then
      probe settext '#32770' '另存为' 0x47c 'Z:'"${WINE_WORK//\//\\}"'\records.xls'
      probe press '#32770' '另存为' '保存(&S)'
      answer_box "文件名已存在，是否覆盖   " "确定" 9-overwrite-question
      answer_box "导出成功  " "确定"
    else
      fail "no Save dialog for the second export"
    fi
  else
    fail "no Save dialog after the export window"
  fi
else
  fail "no export window from the grid's menu"
fi

echo "$(($(date +%s) - started)) s"
# === the storage folder's button: the folder dialog =======================
click_line "$(line_of "$(main_dump)" Button ...)"
if probe wait '#32770' '选择文件夹' 8; then
  shot 10-folder-dialog
  # It opens at the field's folder (the desktop); 确定 takes that folder,
  # which comes back without its backslash and gets exactly one.
  probe press '#32770' '选择文件夹' '确定'
  probe gone '#32770' '选择文件夹' 5 || fail "the folder dialog stayed open"
  sleep 0.5
  check "storage folder chosen" "C:\\users\\$(whoami)\\Desktop\\" \
    "$(awk -F'|' '$2 == "Edit" && $3 ~ /^C:.users/ { print $3; exit }' <<<"$(main_dump)")"
else
  fail "no folder dialog from the storage folder's button"
fi

# === ticking boxes; the message editors ====================================
show_tab 1
click_line "$(line_of "$(main_dump)" Button 接收完成消息)"
dump=$(main_dump)
editors=$(awk -F'|' '$2 == "Edit" && $5 == 1 && $10 >= 30' <<<"$dump")
end_editor=$(sed -n 2p <<<"$editors")
check "ckEnd ticked" "1" "$(field 6 "$(line_of "$dump" Button 接收完成消息)")"
check "its editor enabled" "1" "$(field 4 "$end_editor")"
tab_top=$(field 8 "$(sed -n 1p <<<"$editors")")  # the start editor sits 25 below the sheet's top
click_line "$end_editor"
sleep 0.4
shot 11-editor-expanded
expanded=$(awk -F'|' -v l="$(field 7 "$end_editor")" '$2 == "Edit" && $5 == 1 && $7 == l && $10 > 100 { print; exit }' \
  <<<"$(main_dump)")
check "expanded editor: top, height" "$tab_top 121" "$(field 8 "$expanded") $(field 10 "$expanded")"
# A click on the tab's free area puts it back.
click $(($(field 7 "$end_editor") + 100)) $((tab_top + 150))
sleep 0.4
collapsed=$(awk -F'|' -v l="$(field 7 "$end_editor")" -v t="$(field 8 "$end_editor")" \
  '$2 == "Edit" && $5 == 1 && $7 == l && $8 == t { print $10; exit }' <<<"$(main_dump)")
check "collapsed editor height" "36" "$collapsed"

show_tab 2
click_line "$(line_of "$(main_dump)" Button 仅接收文件类型)"
dump=$(main_dump)
check "ckEnableExt ticked" "1" "$(field 6 "$(line_of "$dump" Button 仅接收文件类型)")"
check "extension field enabled" "1" \
  "$(field 4 "$(awk -F'|' '$2 == "Edit" && $3 ~ /^rar,zip/ { print; exit }' <<<"$dump")")"

show_tab 0
group_box="无人值守自动关机 (请在必要时勾上)"
click_line "$(line_of "$(main_dump)" Button "$group_box")"
dump=$(main_dump)
check "shutdown group ticked" "1" "$(field 6 "$(line_of "$dump" Button "$group_box")")"
check "weekday list enabled" "1" "$(field 4 "$(line_of "$dump" ComboBox 每天)")"

# Start with Windows: ticked, the program's quoted path is the Run value in
# the user's own key; unticked, it goes, and so does the value an older copy
# left under HKEY_LOCAL_MACHINE.
click_line "$(line_of "$(main_dump)" Button 开机自动启动)"
answer_box "自动启动需要写入到注册表,如安全软件提示,请点允许并信任!" 确定
answer_box "开机自动启动设置成功!" 确定
check "Run value under HKCU" "\"$(winepath -w "$WINE_WORK/Fetchora.exe" 2>/dev/null)\"" "$(run_value "$run_key")"
check "start with Windows ticked" "1" "$(field 6 "$(line_of "$(main_dump)" Button 开机自动启动)")"
click_line "$(line_of "$(main_dump)" Button 开机自动启动)"
answer_box "自动启动需要写入到注册表,如安全软件提示,请点允许并信任!" 确定
answer_box "开机自动启动设置成功!" 确定
check "Run value under HKCU after the untick" "" "$(run_value "$run_key")"
check "older Run value under HKLM after the untick" "" "$(run_value "$old_run_key")"

echo "$(($(date +%s) - started)) s"
# === a task: the start button, the locked settings, the tray ===============
click_line "$(line_of "$(main_dump)" Button 开始自动接收)"
sleep 1
dump=$(main_dump)
check "button while running" "停止自动接收" "$(caption_of_plan "$dump")"
check "weekday list locked" "0" "$(field 4 "$(line_of "$dump" ComboBox 每天)")"
check "shutdown box locked" "0" "$(field 4 "$(line_of "$dump" Button "$group_box")")"
check "tray icon during the task" "running" "$(tray_state)"
shot 12-running

# The diagnostics window: Shift+F9 and the access code, over the window.
xy=$(centre_of "$(line_of "$dump" Button 开机自动启动)")
click ${xy% *} ${xy#* }
pointer ${xy% *} ${xy#* }
pointer keys Shift+F9
if probe wait '#32770' 'Key' 5; then
  probe settext '#32770' 'Key' 101 '8830417'
  probe press '#32770' 'Key' '确定'
  probe wait TLogForm ViewLog 5 || fail "no diagnostics window after the access code"
else
  fail "no access code box on Shift+F9"
fi
# Stop the task from the tray menu: its line lands in the open window.
tray_click right
shot 13-tray-menu
tray_menu_choose 4
sleep 1
check "button after the stop" "开始自动接收" "$(caption_of_plan)"
check "tray icon after the stop" "idle" "$(tray_state)"
panes=$(probe dump TLogForm ViewLog | awk -F'|' 'tolower($2) == "richedit50w"')
grep -qF '停止任务' <<<"$panes" || fail "'停止任务' not in the diagnostics window: $panes"
# A click on its caption brings it in front of the main window.
log_top=$(probe dump TLogForm ViewLog | head -1)
click $(($(field 7 "$log_top") + 200)) $(($(field 8 "$log_top") + 10))
shot 14-viewlog
# A right click in that pane, then "复制": the pane's lines on the clipboard.
xy=$(centre_of "$(grep -F '停止任务' <<<"$panes" | head -1)")
click ${xy% *} ${xy#* }
pointer ${xy% *} ${xy#* } right
sleep 0.8
IFS='|' read -r _ _ _ _ _ _ l t _ h _ <<<"$(probe list - - | awk -F'|' '$2 == "#32768" { print; exit }')"
if [ -n "$h" ]; then
  click $((l + 30)) $((t + h * 3 / 4))
  grep -qF '停止任务' <<<"$(probe clipboard - -)" || fail "'停止任务' not copied from the diagnostics window"
else
  fail "no menu on a right click in the diagnostics window"
fi
click_close_box "$log_top"
probe gone TLogForm ViewLog 5 || fail "the diagnostics window stayed open"

# === "退出" in the tray menu ================================================
# The short question; "否" keeps the program running.
# The icon's right click arrives as the tray's message 0x0402 with
# WM_RBUTTONDOWN; posted here with the pointer over the window, since under
# Wine without a window manager a pointer over the tray takes the keyboard
# focus from the window and that closes a menu opened meanwhile.
click_line "$(line_of "$(main_dump)" Button 开始自动接收)"
sleep 0.5
probe post TFetchora - 0x0402 1 0x0204
sleep 0.8
shot 15-tray-menu-exit
tray_menu_choose 6
answer_box "-----------确定要关闭软件?-----------" "否(&N)" 16-exit-question
probe wait TFetchora - 1 || fail "the program ended after No"
check "task after No to the exit question" "停止自动接收" "$(caption_of_plan)"
# The exit mark stays: the close box asks the same; "是" stops the task and ends.
click_close_box "$(main_dump | head -1)"
answer_box "-----------确定要关闭软件?-----------" "是(&Y)"
probe gone TFetchora - 20 || fail "the program did not end after Yes"
[ -f "$settings" ] || fail "no Setting.ini after the close"
check "Setting.ini ckEnableExt" "1" "$(setting ckEnableExt)"
check "Setting.ini ckEnd" "1" "$(setting ckEnd)"
check "Setting.ini ckAutoShutDown" "1" "$(setting ckAutoShutDown)"

# === second start: the settings are back; the close box's questions =========
start_program 2
show_tab 2
dump=$(main_dump)
check "ckEnableExt after the restart" "1" "$(field 6 "$(line_of "$dump" Button 仅接收文件类型)")"
check "button after the restart" "开始自动接收" "$(caption_of_plan "$dump")"
# No task, "否": a task starts and the window goes to the tray.
click_close_box "$(head -1 <<<"$dump")"
answer_box "确定要关闭软件？点“否”启动自动接收并最小化！" "否(&N)" 17-close-question
check "window after No" "0" "$(main_visible)"
check "task after No" "停止自动接收" "$(caption_of_plan)"
check "tray icon after No" "running" "$(tray_state)"
# A click on the tray icon brings the window back; during the task, "否".
tray_click
check "window after the tray click" "1" "$(main_visible)"
click_close_box "$(main_dump | head -1)"
answer_box "正在自动接收文件，确定要关闭软件？" "否(&N)"
check "window after No during the task" "0" "$(main_visible)"
check "task goes on" "停止自动接收" "$(caption_of_plan)"
# Back again, the task stopped with the button; "是" ends the program.
tray_click
click_line "$(line_of "$(main_dump)" Button 停止自动接收)"
sleep 0.5
check "button after the stop" "开始自动接收" "$(caption_of_plan)"
click_close_box "$(main_dump | head -1)"
answer_box "确定要关闭软件？点“否”启动自动接收并最小化！" "是(&Y)"
probe gone TFetchora - 20 || fail "the program did not end after Yes"

# === the layout at 96, 120 and 144 dpi =====================================
# The frame leaves a client area smaller than the table was drawn for: the
# controls are laid out from it, the page control and the banner strip take
# the rest, and nothing lies outside it.
sizes=([96]=650x420 [120]=782x495 [144]=915x570)
for dpi in 96 120 144; do
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  start_program "-dpi$dpi"
  dump=$(main_dump)
  shot "18-layout-$dpi-dpi"
  top=$(head -1 <<<"$dump")
  check "main window size at $dpi dpi" "${sizes[$dpi]}" "$(field 9 "$top")x$(field 10 "$top")"
  bad=$(outside_client "$dump")
  [ -z "$bad" ] || fail "outside the client area at $dpi dpi: $bad"
  # The strip lies inside the bottom panel's one-pixel frame.
  check "banner strip on the client's bottom and right edges at $dpi dpi" "1 1" \
    "$(client_gaps "$dump" "$(awk -F'|' '$2 == "FetchoraBannerStrip" { print; exit }' <<<"$dump")")"
  check "page control to the client's right edge at $dpi dpi" "0" \
    "$(client_gaps "$dump" "$(awk -F'|' '$2 == "SysTabControl32" { print; exit }' <<<"$dump")" | cut -d' ' -f1)"
  click_close_box "$top"
  answer_box "确定要关闭软件？点“否”启动自动接收并最小化！" "是(&Y)"
  probe gone TFetchora - 20 || fail "the program did not end at $dpi dpi"
done

echo "window stage: $failures failure(s), $(($(date +%s) - started)) s; screenshots in $WINE_SHOTS"
[ "$failures" -eq 0 ]
