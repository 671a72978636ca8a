#!/usr/bin/env bash
# The news pop-up under Wine: its page from a web server on 127.0.0.1, in
# GBK with a JPEG picture; the pop-up slides in at the bottom right of the
# work area, the program window loses its task-bar button, the close button
# hides the pop-up.
#
#   tests/wine/popup/run.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
program=$build/tests/wine/popup/fetchora_popup_stage.exe
[ -x "$program" ] || { echo "missing $program (build the windows preset)" >&2; exit 1; }
cd "$root"
. "$root/scripts/wine-lib.sh"
wine_begin popup

site=$WINE_WORK/site
mkdir -p "$site"
convert -size 80x116 gradient:'#1b8ecd'-white "$site/pic.jpg"
pic=$(base64 -w0 "$site/pic.jpg")
printf '<html><pic> %s </pic><title> 新品 A </title><content>正文 B</content><url>  http://127.0.0.1/a?b=c  </url></html>' \
  "$pic" | iconv -f UTF-8 -t GBK >"$site/Fetchora_Pop.htm"
port=$((20000 + RANDOM % 20000))
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >"$WINE_WORK/server.log" 2>&1 &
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
expect "visible_after_close=0"
exit $failed
