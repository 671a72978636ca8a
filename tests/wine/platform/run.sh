#!/usr/bin/env bash
# The platform services on the Windows APIs under Wine: the smoke program
# checks each service on its own, with a local page for the HTTP client and a
# server that takes connections and never answers.
#
#   tests/wine/platform/run.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
program=$build/tests/wine/platform/fetchora_platform_smoke.exe
[ -x "$program" ] || { echo "missing $program (build the windows preset)" >&2; exit 1; }
cd "$root"
. "$root/scripts/wine-lib.sh"
wine_begin platform

# A page that answers 200, and a port that accepts and stays silent.
mkdir -p "$WINE_WORK/site"
echo "Fetchora" >"$WINE_WORK/site/index.html"
python3 - "$WINE_WORK" <<'PY' &
import functools, http.server, os, socket, sys
work = sys.argv[1]
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
handler = functools.partial(Quiet, directory=os.path.join(work, "site"))
page = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
silent = socket.socket()
silent.bind(("127.0.0.1", 0))
silent.listen(8)
with open(os.path.join(work, "ports"), "w") as f:
    f.write(f"{page.server_address[1]} {silent.getsockname()[1]}\n")
page.serve_forever()
PY
WINE_PIDS+=($!)
wait_for_file "$WINE_WORK/ports" 10 || { echo "the local servers did not start" >&2; exit 1; }
read -r page_port silent_port <"$WINE_WORK/ports"

cp "$program" "$WINE_WORK/"
log=$WINE_WORK/smoke.log
status=0
FETCHORA_SMOKE_URL=http://127.0.0.1:$page_port/ FETCHORA_SMOKE_SILENT_URL=http://127.0.0.1:$silent_port/ \
  WINEDEBUG=-all timeout 240 wine "$WINE_WORK/fetchora_platform_smoke.exe" >"$log" 2>/dev/null || status=$?
tr -d '\r' <"$log" | grep -v '^ok  ' || true
tr -d '\r' <"$log" | tail -n 1 | grep -q ' 0 failed$' || status=1
exit $status
