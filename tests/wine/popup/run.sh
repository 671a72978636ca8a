#!/usr/bin/env bash
# The news pop-up under Wine: its page from a web server on 127.0.0.1, in
# GBK with a JPEG picture; the pop-up slides in at the bottom right of the
# work area, the program window loses its task-bar button, the close button
# hides the pop-up; a pop-up whose page is missing never shows. The HTTP
# client (WinHTTP in a fetch process of the stage's program) follows
# redirects and keeps the cookies of every answer on the way. Then the program itself: without the system's browser
# engine (disabled in our prefix) its banner strip falls back to drawing
# the pages it loads itself, here the built-in banner.
#
#   tests/wine/popup/run.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
program=$build/tests/wine/popup/fetchora_popup_stage.exe
for f in "$program" "$build/app/Fetchora.exe" "$build/app/daZurazo.dll" "$build/tests/wine/window/window-probe.exe"; do
  [ -f "$f" ] || { echo "missing $f (build the windows preset)" >&2; exit 1; }
done
cd "$root"
. "$root/scripts/wine-lib.sh"
wine_begin popup

site=$WINE_WORK/site
mkdir -p "$site"
convert -size 80x116 gradient:'#1b8ecd'-white "$site/pic.jpg"
pic=$(base64 -w0 "$site/pic.jpg")
printf '<html><pic> %s </pic><title> 新品 A </title><content>正文 B</content><url>  http://127.0.0.1/a?b=c  </url></html>' \
  "$pic" | iconv -f UTF-8 -t GBK >"$site/Fetchora_Pop.htm"
# A free port: other stages may run at the same time.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$root/tests/wine/popup/server.py" "$port" "$site" >"$WINE_WORK/server.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wine_end' EXIT
for _ in $(seq 50); do
  python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
  sleep 0.1
done

wine "$program" "http://127.0.0.1:$port" >"$WINE_WORK/out.txt" 2>/dev/null &
WINE_PIDS+=($!)
for _ in $(seq 100); do
  grep -q '^tool_window=' "$WINE_WORK/out.txt" 2>/dev/null && break
  sleep 0.2
done
shot popup
wait "${WINE_PIDS[-1]}" || true
out=$(tr -d '\r' <"$WINE_WORK/out.txt")
echo "$out"

failed=0
expect() {
  if grep -qxF "$1" <<<"$out"; then echo "ok: $1"; else echo "FAILED: wanted $1" >&2; failed=1; fi
}
expect "loaded=1"
expect "title=新品 A"
expect "content=正文 B"
expect "url=http://127.0.0.1/a?b=c"
expect "picture=1"
expect "right_gap=20"
# From one pixel below the work area up in steps of 3 to the first place at
# or above one pixel over its bottom: 217 is not a multiple of 3.
expect "bottom_gap=3"
expect "size=336x217"
expect "tool_window=1"
expect "main_window=plain,minimise"
expect "visible_after_close=0"
expect "picture_after_bad_data=1"
expect "hop1=200|A=1; B=2; C=3; D=4; VER=15.12.01|WebMain"
expect "loop=refused"
expect "ftp=refused"
expect "nowhere=302|N=1|"
expect "unloaded_visible=0"

# The program, its web server here: the banner page is missing (404).
cp "$build/app/Fetchora.exe" "$build/app/daZurazo.dll" "$build/tests/wine/window/window-probe.exe" "$WINE_WORK/"
mkdir -p "$WINE_APPDATA/Morvane"
printf '[SETTING]\r\nWebServer=http://127.0.0.1:%s\r\n' "$port" >"$WINE_APPDATA/Morvane/Setting.ini"
export APPDATA=$WINE_APPDATA_WIN
wine_run "$WINE_WORK/program.log" "$WINE_WORK/Fetchora.exe"
strip=
if wine "$WINE_WORK/window-probe.exe" wait TFetchora - 40 >/dev/null 2>&1; then
  for _ in $(seq 20); do
    strip=$(wine "$WINE_WORK/window-probe.exe" dump TFetchora - 2>/dev/null | tr -d '\r' |
      awk -F'|' '$2 == "FetchoraBannerStrip" { print; exit }')
    [[ $strip == *Morvane* ]] && break
    sleep 0.5
  done
  shot program
else
  echo "FAILED: the program's window did not appear" >&2
  failed=1
fi
echo "strip: $strip"
# The page's text has "|" in it: the visible flag is counted from the end.
if [[ $strip == *"|FetchoraBannerStrip|Morvane软件 | Fetchora"* && $(awk -F'|' '{ print $(NF - 6) }' <<<"$strip") == 1 ]]; then
  echo "ok: the strip shows the built-in banner"
else
  echo "FAILED: wanted the built-in banner in a visible strip" >&2
  failed=1
fi
[ -f "$WINE_APPDATA/Morvane/EdtLog.dat" ] || { echo "FAILED: no EdtLog.dat" >&2; failed=1; }
exit $failed
