#!/usr/bin/env bash
# What a Windows user does with a release, under Wine (zh_CN, Xvfb, a fresh
# prefix): installs the package quietly; finds the Start-menu shortcut and the
# entry in Programs and Features; starts the installed program, which receives
# one file from the test QQ client; updates it from a web server on 127.0.0.1
# that serves the update site of a newer release made by the same command (the
# program asks, verifies, swaps its files and restarts as the new version, and
# the old file is gone after the next version report); meets hostile sites
# before the update (a good library then a tampered program file, an
# oversized file) and after it (a file signed by another publisher, a file
# with one byte changed, the older signed release, the program file listed
# as the library, a banner ahead of its files): refuses each with the
# program's files unchanged, the window and tray usable and no second
# update offer in that run; installs the newer package over the older one;
# is uninstalled, which leaves the data folder.
# Screenshots go to build/wine-shots/install/ (install-x86/ for the 32-bit program).
#
#   tests/wine/install/run.sh [BUILD_DIR]
#
# BUILD_DIR (default build/windows) holds the test client; its architecture
# (build/windows-x86: x86) is the one installed and updated. The two
# releases are made by scripts/release.sh into build/install-stage/ (for
# x86 with the x64 files too: the 32-bit program must refuse a manifest
# that lists them).
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=$(cd "${1:-$root/build/windows}" && pwd)
cd "$root"
fakeqq=$build/tests/wine/roundtrip/fakeqq.exe
probe_exe=$build/tests/wine/window/window-probe.exe
for f in "$fakeqq" "$probe_exe"; do
  [ -f "$f" ] || { echo "missing $f (build the windows preset)" >&2; exit 1; }
done
. scripts/wine-lib.sh
arch=$(windows_build_arch "$build")
started=$(date +%s)
elapsed() { echo $(($(date +%s) - started)); }
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# --- two releases for a server on a free port --------------------------------
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
site=http://127.0.0.1:$port
releases=$root/build/install-stage
release_archs=x64
if [ "$arch" = x86 ]; then
  releases=$root/build/install-stage-x86
  release_archs=all
fi
old=15.11.20
new=15.12.01
bash scripts/release.sh --version $old --site "$site" --out "$releases/old" --arch $release_archs \
  >"$releases.log" 2>&1 ||
  { cat "$releases.log" >&2; exit 1; }
publisher=$releases/old/test-publisher
bash scripts/release.sh --version $new --replaces $old --site "$site" --key "$publisher/publisher.key" \
  --cert "$publisher/publisher.crt" --out "$releases/new" --arch $release_archs >>"$releases.log" 2>&1 ||
  { cat "$releases.log" >&2; exit 1; }
echo "releases $old and $new made after $(elapsed) s"

if [ "$arch" = x64 ]; then wine_begin install; else wine_begin "install-$arch"; fi
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wine_end' EXIT
winpath() { echo "Z:${1//\//\\}"; }
probe() { wine "$WINE_WORK/window-probe.exe" "$@" 2>/dev/null | tr -d '\r'; }
cp "$probe_exe" "$WINE_WORK/"
user=$(whoami)
local_win='C:\users\'"$user"'\AppData\Local'
installed=$WINEPREFIX/drive_c/users/$user/AppData/Local/Programs/Fetchora
installed_win=$local_win'\Programs\Fetchora'
shortcut=$WINE_APPDATA/Microsoft/Windows/Start\ Menu/Programs/Fetchora.lnk
data=$WINE_APPDATA/Morvane
export APPDATA=$WINE_APPDATA_WIN

# --- install -----------------------------------------------------------------
msi=$releases/old/Fetchora-$old-$arch.msi
timeout 120 wine msiexec /i "$(winpath "$msi")" /qn || fail "msiexec /i ended with $?"
wineserver -w
for f in Fetchora.exe daZurazo.dll; do [ -f "$installed/$f" ] || fail "not installed: $f"; done
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
# The Programs and Features entry of Fetchora, as reg prints it; a 32-bit
# package registers it in the 32-bit view of the registry.
uninstall_entry() {
  local hive view
  for view in 64 32; do
    for hive in HKCU HKLM; do
      wine reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s /reg:$view 2>/dev/null |
        iconv -f GBK -t UTF-8 -c | tr -d '\r' | awk '/^HKEY/ { key = $0 } /DisplayName +REG_SZ +Fetchora$/ { print key }' |
        while read -r key; do wine reg query "$key" /reg:$view 2>/dev/null | iconv -f GBK -t UTF-8 -c | tr -d '\r'; done ||
        true  # a view without the key
    done
  done
}
entry=$(uninstall_entry)
echo "$entry"
for want in "DisplayVersion +REG_SZ +$old" 'Publisher +REG_SZ +Morvane' 'URLInfoAbout +REG_SZ +http.+'; do
  grep -Eq "$want" <<<"$entry" || fail "the uninstall entry lacks $want"
done
# Programs and Features takes an installed package's icon from its product registration.
product_icons=$(for key in 'HKCU\Software\Microsoft\Installer\Products' 'HKLM\Software\Classes\Installer\Products'; do
  wine reg query "$key" /s 2>/dev/null | tr -d '\r' || true
done)
grep -Eq 'ProductIcon +REG_SZ +.*FetchoraIcon' <<<"$product_icons" || fail "no product icon registered"
echo "installed after $(elapsed) s"

# --- first start: one file from the test QQ client ------------------------------
mkdir -p "$data" "$WINE_WORK/qq" "$WINE_WORK/out"
# A task at start; no chat messages; the chat is closed after receiving.
printf '%s\r\n' '[SETTING]' ckAutoStart=1 EdtCkFileTime=7 CkStart=0 ckEnd=0 ckFail=0 CkFinishFile=2 \
  'GlobalPath=C:\接收文件\' 'GlobalStyle=<昵称>' 'GlobalFile=<文件名>' | iconv -f UTF-8 -t GBK >"$data/Setting.ini"
cp "$fakeqq" "$WINE_WORK/qq/QQ.exe"
printf '%s\n' 'at=0 do=qq.start account=10001' 'at=0 do=chat.open chat=alice account=10001 title=张三 rect=10,10,630,560' \
  'at=0 do=chat.offer chat=alice name=报价单.txt bytes=1200 transfer_ms=1500' >"$WINE_WORK/qq/one.script"

start_program() {  # start_program LOG: the installed program, as the shortcut starts it
  wine_run "$WINE_WORK/$1" "$installed_win\\Fetchora.exe"
  program_pid=${WINE_PIDS[-1]}
}
stop_program() {
  kill "$program_pid" 2>/dev/null || true
  probe gone TFetchora - 20 >/dev/null || true
}
start_program program-1.log
probe wait TFetchora "Fetchora v$old" 40 >/dev/null || fail "the installed program did not show Fetchora v$old"
wait_for_file "$data/mvData.dll" 30 || fail "the program did not open its database"
wine_run "$WINE_WORK/fakeqq.log" "$WINE_WORK/qq/QQ.exe" "$(winpath "$WINE_WORK/qq/one.script")" \
  --out "$(winpath "$WINE_WORK/out")" --receive-folder 'C:\QQFiles'
qq_pid=${WINE_PIDS[-1]}
received=$WINEPREFIX/drive_c/接收文件/张三/报价单.txt
wait_for_file "$received" 60 || fail "the file did not arrive"
for _ in $(seq 40); do grep -q '^[0-9]* alice closed' "$WINE_WORK/out/fakeqq.log" 2>/dev/null && break; sleep 0.5; done
[ "$(stat -c %s "$received" 2>/dev/null)" = 1200 ] || fail "the received file has not 1200 bytes"
sleep 1
shot 1-installed-program
kill "$qq_pid" 2>/dev/null || true
stop_program
echo "received one file after $(elapsed) s"

# --- the update site of the newer release ---------------------------------------
www=$WINE_WORK/www  # the server's root: a link switched between sites
ln -sfn "$releases/new/site" "$www"
# The files and the manifest of this architecture on the site.
if [ "$arch" = x64 ]; then
  files=static/Fetchora/update/$new manifest_path=static/Fetchora/update/update.ini
else
  files=static/Fetchora/update/$new/$arch manifest_path=static/Fetchora/update/$arch/update.ini
fi
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$www" >"$WINE_WORK/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
  sleep 0.1
done

# The texts of the boxes captioned Fetchora; nothing when there is none.
box_text() { probe dump '#32770' Fetchora | awk -F'|' '$2 == "Static" && $3 != "" { print $3 }' || true; }
# press_ok TEXT: the OK button of the box that says TEXT (the notice and
# the box of a failure may be open at once).
press_ok() { probe press '#32770' Fetchora 确定 "$1" >/dev/null || probe press '#32770' Fetchora OK "$1" >/dev/null; }
# answer_box TEXT SECONDS [SHOT]: waits for the box that says TEXT and presses
# its OK; the notice "正在升级..." that may lie on top of it is dismissed.
answer_box() {
  local i text=
  for i in $(seq $(($2 * 2))); do
    text=$(box_text)
    if [[ $text == *"$1"* ]]; then
      [ -z "${3:-}" ] || shot "$3"
      press_ok "$1"
      sleep 0.3
      return 0
    fi
    [[ $text == *正在升级* ]] && press_ok 正在升级
    sleep 0.5
  done
  fail "no box \"$1\" (last box: ${text:-none})"
  return 1
}
# The program that the update started is no child of this script: its id is
# found among the processes of this prefix, the oldest one (its fetch
# processes, of the same image, come after it).
adopt_program() {
  local pid pids
  pids=$(pgrep -d, -f 'Fetchora\.exe' || true)
  [ -n "$pids" ] || return 1
  for pid in $(ps -o pid= --sort=start_time -p "$pids" || true); do
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -xF "WINEPREFIX=$WINEPREFIX" >/dev/null; then
      program_pid=$pid
      WINE_PIDS+=("$pid")
      return 0
    fi
  done
  return 1
}
# hostile_site NAME [FROM]: a copy of the site FROM (default: the newer
# release's) whose banner reports 15.12.02 and reloads itself every few
# seconds, so that a program that would ask twice gets the chance.
hostile_site() {
  local dir=$WINE_WORK/$1
  cp -r "${2:-$releases/new/site}" "$dir"
  sed -i -e 's/VER=15\.1[12]\.[0-9][0-9]/VER=15.12.02/g' \
    -e 's|<title>|<meta http-equiv="refresh" content="3"><title>|' "$dir/Fetchora.htm"
  echo "$dir"
}
manifest() {  # manifest DIR NAME=FILE...: the site's manifest lists these files of the newer release
  local dir=$1 line
  shift
  printf '[files]\r\n' >"$dir/$manifest_path"
  for line in "$@"; do
    printf '%s=%s\r\n' "${line%%=*}" "$site/$files/${line#*=}" >>"$dir/$manifest_path"
  done
}
tray_answers() {  # tray_answers NAME: a click hides the window, another brings it back
  local tray visible_after_clicks=
  tray=$(probe list - - | awk -F'|' '$3 == "Wine System Tray" && !found { print; found = 1 }')
  if [ -z "$tray" ]; then
    fail "$1: no tray icon"
    return
  fi
  IFS='|' read -r _ _ _ _ _ _ tl tt _ <<<"$tray"
  for _ in 1 2; do
    click $((tl + 13)) $((tt + 31))
    sleep 0.8
    visible_after_clicks+=$(probe dump TFetchora - | sed -n 1p | cut -d'|' -f5)
  done
  [ "$visible_after_clicks" = 01 ] || fail "$1: the tray icon does not answer (visible after clicks: $visible_after_clicks)"
}
# refused SITE VERSION: the program of VERSION meets SITE, asks, refuses the
# update and stays as it was: its files, its window and tray icon, and no
# second question while the banner reloads.
refused() {
  local dir=$1 shown=$2 name f main listed
  name=$(basename "$dir")
  ln -sfn "$dir" "$www"
  for f in Fetchora.exe daZurazo.dll; do cp "$installed/$f" "$WINE_WORK/before-$f"; done
  listed=$(ls "$installed" | tr '\n' ' ')
  start_program "program-$name.log"
  answer_box 当前有更新的版本 40
  answer_box 360等安全软件 20
  answer_box 有升级文件没有更新成功 60 "4-refused-$name"
  for _ in $(seq 20); do
    main=$(probe dump TFetchora "Fetchora v$shown" | sed -n 1p || true)
    [[ $main == *"|Fetchora v$shown|1|1|"* ]] && break
    sleep 0.25
  done
  [[ $main == *"|Fetchora v$shown|1|1|"* ]] || fail "$name: the main window is not back: $main"
  for f in Fetchora.exe daZurazo.dll; do
    cmp -s "$installed/$f" "$WINE_WORK/before-$f" || fail "$name: $f was changed"
  done
  [ "$(ls "$installed" | tr '\n' ' ')" = "$listed" ] ||
    fail "$name: the program folder holds $(ls "$installed" | tr '\n' ' '), before: $listed"
  shot "5-usable-after-$name"
  tray_answers "$name"
  # The banner has reloaded meanwhile: no second question in this run.
  [[ $(box_text) == *当前有更新的版本* ]] && fail "$name: the update was offered a second time"
  stop_program
}

# --- hostile sites before the update: nothing of them is installed --------------
flipped_program() {  # flipped_program FILE: one byte of the program's code changed
  python3 - "$1" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[0x400] ^= 0x20
open(sys.argv[1], "wb").write(data)
PY
}
half=$(hostile_site library-then-tampered-program)
flipped_program "$half/$files/Fetchora.exe"
oversized=$(hostile_site oversized-file)
truncate -s 40M "$oversized/$files/daZurazo.dll"
before=("$half" "$oversized")
if [ "$arch" = x86 ]; then
  # The x64 files of the same release, signed by the same publisher, listed
  # in the x86 manifest.
  other_arch=$(hostile_site other-architecture)
  printf '[files]\r\ndaZurazo.dll=%s\r\nFetchora.exe=%s\r\n' "$site/static/Fetchora/update/$new/daZurazo.dll" \
    "$site/static/Fetchora/update/$new/Fetchora.exe" >"$other_arch/$manifest_path"
  before+=("$other_arch")
fi
for dir in "${before[@]}"; do refused "$dir" $old; done
ln -sfn "$releases/new/site" "$www"
echo "refused the hostile sites before the update after $(elapsed) s"

start_program program-2.log
answer_box 当前有更新的版本 40 2-update-question
answer_box 360等安全软件 20
if probe wait TFetchora "Fetchora v$new" 60 >/dev/null; then
  sleep 1
  shot 3-restarted-newer
else
  fail "the program did not come back as Fetchora v$new"
fi
for f in Fetchora.exe daZurazo.dll; do
  cmp -s "$installed/$f" "$releases/new/site/$files/$f" || fail "$f was not replaced by $new"
done
# The restarted program's banner reports the version again: the old program file goes.
for _ in $(seq 40); do [ -e "$installed/Fetchora.bak" ] || break; sleep 0.5; done
[ -e "$installed/Fetchora.bak" ] && fail "the old program file Fetchora.bak is still there"
echo "updated to $new after $(elapsed) s"
adopt_program || fail "no process of the restarted program"
stop_program

# --- hostile sites after the update: refused, the program stays usable ----------
stranger=$WINE_WORK/stranger
mkdir -p "$stranger"
openssl req -x509 -newkey rsa:2048 -nodes -days 7 -keyout "$stranger/key.pem" -out "$stranger/cert.pem" \
  -subj "/CN=Someone else" 2>/dev/null
other=$(hostile_site other-publisher)
osslsigncode remove-signature -in "$other/$files/daZurazo.dll" -out "$stranger/plain.dll" >/dev/null
rm "$other/$files/daZurazo.dll"
osslsigncode sign -certs "$stranger/cert.pem" -key "$stranger/key.pem" -in "$stranger/plain.dll" \
  -out "$other/$files/daZurazo.dll" >/dev/null
flipped=$(hostile_site one-byte)
flipped_program "$flipped/$files/Fetchora.exe"
manifest "$flipped" Fetchora.exe=Fetchora.exe
older=$(hostile_site older-release "$releases/old/site")
swapped=$(hostile_site program-as-library)
manifest "$swapped" daZurazo.dll=Fetchora.exe Fetchora.exe=Fetchora.exe
ahead=$(hostile_site banner-ahead)
for dir in "$other" "$flipped" "$older" "$swapped" "$ahead"; do refused "$dir" $new; done
echo "refused the hostile sites after the update after $(elapsed) s"
kill "$server_pid" 2>/dev/null || true
server_pid=

# --- the newer package replaces the older one -----------------------------------
new_msi=$releases/new/Fetchora-$new-$arch.msi
timeout 120 wine msiexec /i "$(winpath "$new_msi")" /qn || fail "msiexec /i of $new ended with $?"
wineserver -w
entry=$(uninstall_entry)
versions=$(awk '$1 == "DisplayVersion" { printf "%s ", $3 }' <<<"$entry")
# Windows Installer shows the package version: 15.12.01 is 15.12.1.
[ "$versions" = "15.12.1 " ] || fail "after the upgrade the installed versions are: '$versions'"
cmp -s "$installed/Fetchora.exe" "$releases/new/site/$files/Fetchora.exe" || fail "the upgrade did not install $new"

# --- uninstall ---------------------------------------------------------------
code=$(msiinfo export "$new_msi" Property | awk -F'\t' '$1 == "ProductCode" { print $2 }' | tr -d '\r')
timeout 120 wine msiexec /x "$code" /qn || fail "msiexec /x ended with $?"
wineserver -w
[ -e "$installed/Fetchora.exe" ] && fail "Fetchora.exe is still installed"
[ -e "$installed" ] && fail "the install folder is left: $(ls -A "$installed" | tr '\n' ' ')"
[ -e "$shortcut" ] && fail "the Start-menu shortcut is left"
[ -n "$(uninstall_entry)" ] && fail "the uninstall entry is left"
for f in Setting.ini mvData.dll; do [ -f "$data/$f" ] || fail "the data folder lost $f"; done

for s in 1-installed-program 2-update-question 3-restarted-newer 4-refused-library-then-tampered-program \
  4-refused-oversized-file 4-refused-other-publisher 4-refused-one-byte 4-refused-older-release \
  4-refused-program-as-library 4-refused-banner-ahead ${other_arch:+4-refused-other-architecture}; do
  [ -f "$WINE_SHOTS/$s.png" ] || fail "no screenshot $s"
done
if ((failures)); then
  echo "install: $failures failure(s) after $(elapsed) s" >&2
  exit 1
fi
echo "install passed in $(elapsed) s; screenshots in $WINE_SHOTS"
