# Helpers of the window stage (sourced by run.sh after wine_begin): checks,
# window-probe.exe calls, reading its dumps, clicks on what a dump shows,
# the program's question boxes, the tray icon and its menu.

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
check() {  # check WHAT EXPECTED ACTUAL
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}
# window-probe.exe runs once for the whole stage ("serve"): a command a line
# on fd 7, its answer on fd 8 up to "@@end CODE".
probe_start() {
  coproc PROBE { wine "$WINE_WORK/window-probe.exe" serve 2>/dev/null; }
  WINE_PIDS+=("$PROBE_PID")
  exec 7>&"${PROBE[1]}" 8<&"${PROBE[0]}"
}
probe() {  # the whole answer is read before any of it is printed: a reader
  # that stops early (head, awk's exit) must not leave lines for the next one
  local IFS=$'\t' line out= code=1
  printf '%s\n' "$*" >&7
  while IFS= read -r line <&8; do
    line=${line%$'\r'}
    if [[ $line == '@@end '* ]]; then
      code=${line#@@end }
      break
    fi
    out+=$line$'\n'
  done
  printf '%s' "$out"
  return "$code"
}

# --- reading a dump: one window a line, fields split by "|" ---------------
# depth|class|text|enabled|visible|checked|left|top|width|height|extra
main_dump() { probe dump TFetchora -; }
line_of() {  # line_of DUMP CLASS TEXT: the first window of that class and text
  awk -F'|' -v c="$2" -v t="$3" '$2 == c && $3 == t { print; exit }' <<<"$1"
}
field() { cut -d'|' -f"$1" <<<"$2"; }
# Every child window of a dump that reaches outside the client area of the
# dump's top window. The fields are counted from the end: texts may hold "|".
outside_client() {
  awk -F'|' 'NR == 1 { split(substr($NF, 8), c, ","); next }
    $1 >= 1 && ($(NF - 4) < c[1] || $(NF - 3) < c[2] || $(NF - 4) + $(NF - 2) > c[1] + c[3] ||
                $(NF - 3) + $(NF - 1) > c[2] + c[4]) {
      printf "%s %s at %d,%d %dx%d; ", $2, $3, $(NF - 4) - c[1], $(NF - 3) - c[2], $(NF - 2), $(NF - 1) }' <<<"$1"
}
# The bottom and right edges of a dump line, relative to the top window's
# client area: "RIGHT-GAP BOTTOM-GAP".
client_gaps() {  # client_gaps DUMP LINE
  local c
  c=$(head -1 <<<"$1" | awk -F'|' '{ print substr($NF, 8) }')
  awk -F'|' -v c="$c" '{ split(c, k, ","); print (k[1] + k[3]) - ($(NF - 4) + $(NF - 2)), (k[2] + k[4]) - ($(NF - 3) + $(NF - 1)) }' <<<"$2"
}
centre_of() {  # "x y" of a dump line
  local l t w h
  IFS='|' read -r _ _ _ _ _ _ l t w h _ <<<"$1"
  echo "$((l + w / 2)) $((t + h / 2))"
}
click_line() {  # click the centre of a dump line
  [ -n "$1" ] || { fail "nothing to click"; return; }
  local xy
  xy=$(centre_of "$1")
  click ${xy% *} ${xy#* }
}
click_close_box() {  # the close box of a window's Wine-drawn caption
  local l t w
  IFS='|' read -r _ _ _ _ _ _ l t w _ <<<"$1"
  click $((l + w - 12)) $((t + 11))
}
tabs_line=
tab_at() {  # the centre of the page control's tab INDEX (the window never moves)
  local l t
  [ -n "$tabs_line" ] || tabs_line=$(awk -F'|' '$2 == "SysTabControl32" { print; exit }' <<<"$(main_dump)")
  IFS='|' read -r _ _ _ _ _ _ l t _ <<<"$tabs_line"
  echo "$((l + 2 + $1 * 100 + 50)) $((t + 12))"
}
show_tab() {
  local xy
  xy=$(tab_at "$1")
  click ${xy% *} ${xy#* }
  sleep 0.4
}
# The question box of the program, its text, and a button pressed.
answer_box() {  # answer_box EXPECTED_TEXT BUTTON [SHOT]
  if ! probe wait '#32770' 'Morvane软件' 8; then
    fail "no box for '$1'"
    return
  fi
  local box
  box=$(probe dump '#32770' 'Morvane软件')
  grep -qF -- "|$1|" <<<"$box" || fail "box text: expected '$1', got: $(awk -F'|' '$2 == "Static" && $3 != "" { print $3 }' <<<"$box")"
  [ -z "${3:-}" ] || shot "$3"
  probe press '#32770' 'Morvane软件' "$2" || fail "no button $2 in the box"
  # Gone is this box, by its text: the program's next box (the export's
  # success after its overwrite question) may already stand in its place.
  local i
  for i in $(seq 1 40); do
    box=$(probe dump '#32770' 'Morvane软件' 2>/dev/null || true)
    grep -qF -- "|$1|" <<<"$box" || return 0
    sleep 0.25
  done
  fail "the box stayed open"
  sleep 0.5
}
setting() { iconv -f GBK -t UTF-8 "$settings" 2>/dev/null | tr -d '\r' | awk -F= -v k="$1" '$1 == k { print $2 }'; }
caption_of_plan() {  # [DUMP]
  awk -F'|' '$2 == "Button" && ($3 == "开始自动接收" || $3 == "停止自动接收") { print $3; exit }' \
    <<<"${1:-$(main_dump)}"
}
main_visible() { field 5 "$(main_dump | head -1)"; }

# --- the tray: Wine shows the icon in a small window of its own -----------
tray_line() { probe list - - | awk -F'|' '$3 == "Wine System Tray" { print; exit }'; }
tray_xy=
tray_icon_xy() {  # the tray window never moves
  local l t
  if [ -z "$tray_xy" ]; then
    IFS='|' read -r _ _ _ _ _ _ l t _ <<<"$(tray_line)"
    tray_xy="$((l + 13)) $((t + 31))"
  fi
  echo "$tray_xy"
}
tray_state() {  # the icon shown: "running" (the blue one) or "idle" (the grey one)
  local xy blue
  pointer 1000 740
  sleep 0.3
  xy=$(tray_icon_xy)
  blue=$(import -window root -crop "12x12+$((${xy% *} - 6))+$((${xy#* } - 6))" +repage \
    -format '%[fx:mean.b - mean.r]' info:)
  awk -v b="$blue" 'BEGIN { print (b > 0.3 ? "running" : "idle") }'
}
tray_click() {  # tray_click [right]
  local xy
  xy=$(tray_icon_xy)
  pointer ${xy% *} ${xy#* }
  sleep 0.3
  pointer ${xy% *} ${xy#* } "${1:-click}"
  sleep 0.8
  # A menu needs the pointer to stay for the keys; a click does not.
  [ "${1:-}" = right ] || pointer 1000 740
}
tray_menu_choose() {  # clicks item INDEX (0-based, the separator not counted) of the tray menu
  local l t h item sep=9
  IFS='|' read -r _ _ _ _ _ _ l t _ h _ <<<"$(probe list - - | awk -F'|' '$2 == "#32768" { print; exit }')"
  [ -n "$h" ] || { fail "no tray menu open"; return; }
  # Seven items of one height and the separator after the fourth.
  item=$(((h - 6 - sep) / 7))
  local y=$((t + 3 + item * $1 + item / 2))
  (($1 < 4)) || y=$((y + sep))
  click $((l + 40)) "$y"
  sleep 0.8
}
