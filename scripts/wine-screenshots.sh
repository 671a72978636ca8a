#!/usr/bin/env bash
# Starts Fetchora.exe under Wine on a fresh prefix (zh_CN, Xvfb) and takes
# screenshots of each tab of the main window into build/wine-shots/.
#
#   scripts/wine-screenshots.sh [path/to/Fetchora.exe]
#
# Needs wine, xvfb, imagemagick (import), fonts-wqy-microhei and the zh_CN
# locale. Ends its Wine server and Xvfb by their ids.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$root/build/winview/app/Fetchora.exe}
shots=$root/build/wine-shots
work=$(mktemp -d /tmp/fetchora-wine.XXXXXX)
display=:$((90 + RANDOM % 400))
start=$(date +%s)

[ -f "$exe" ] || { echo "no program at $exe" >&2; exit 1; }

# Wine, the X server, the screenshot tool, a Chinese font and locale.
need=()
for p in wine wine64 xvfb xauth imagemagick fonts-wqy-microhei libxtst6 locales; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if ((${#need[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
if ! locale -a | grep -qi '^zh_CN.utf8$'; then
  $SUDO sed -i 's/^# *zh_CN.UTF-8/zh_CN.UTF-8/' /etc/locale.gen
  $SUDO locale-gen >/dev/null
fi
mkdir -p "$shots"
rm -f "$shots"/*.png

export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=$display

xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${KEEP_PREFIX:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# Synthetic clicks through the X server's XTEST extension (no xdotool).
pointer() { python3 - "$@" <<'PY'
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_int]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x11.XOpenDisplay(None)
if sys.argv[1] == "keys":
    # keys Shift+F9 8 8 3 ... Return: each argument one key, "+" joins held keys.
    x11.XStringToKeysym.restype = ctypes.c_ulong
    x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    for chord in sys.argv[2:]:
        codes = [x11.XKeysymToKeycode(d, x11.XStringToKeysym(k.replace("Shift", "Shift_L").encode()))
                 for k in chord.split("+")]
        for c in codes:
            xtst.XTestFakeKeyEvent(d, c, 1, 0)
        for c in reversed(codes):
            xtst.XTestFakeKeyEvent(d, c, 0, 0)
        x11.XFlush(d)
    x11.XCloseDisplay(d)
    sys.exit(0)
x11.XWarpPointer(d, 0, x11.XDefaultRootWindow(d), 0, 0, 0, 0, int(sys.argv[1]), int(sys.argv[2]))
if len(sys.argv) > 3:
    button = 3 if sys.argv[3] == "right" else 1
    xtst.XTestFakeButtonEvent(d, button, 1, 0)
    xtst.XTestFakeButtonEvent(d, button, 0, 0)
x11.XFlush(d)
x11.XCloseDisplay(d)
PY
}
click() { pointer "$1" "$2" click; sleep 0.3; pointer 1000 740; }

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1

wineboot -i >/dev/null 2>&1
wineserver -w
# No window manager: Wine manages its windows itself.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wineserver -w

appdata=$work/prefix/drive_c/users/$(whoami)/AppData/Roaming
mkdir -p "$appdata"
cp "$exe" "$work/Fetchora.exe"
[ -f "$(dirname "$exe")/daZurazo.dll" ] && cp "$(dirname "$exe")/daZurazo.dll" "$work/"
APPDATA='C:\users\'"$(whoami)"'\AppData\Roaming' wine "$work/Fetchora.exe" >"$work/run.log" 2>&1 &
app_pid=$!

# The main window (class TFetchora) appears once the start-up is through.
for _ in $(seq 1 60); do
  sleep 0.5
  if [ -f "$appdata/Morvane/Setting.ini" ] || [ -f "$appdata/Morvane/mvData.dll" ]; then break; fi
done
sleep 3
pointer 1000 740
sleep 0.5

shot() { import -window root "$shots/$1.png"; }
shot 1-settings

# The tabs lie along the top of the page control; the window is centred on
# the 1024 x 768 screen at 96 dpi (650 x 420), tabs 100 pixels wide.
left=$(((1024 - 650) / 2 + 3))
top=$(((768 - 420) / 2 + 26 + 122 + 12))
names=(settings messages limits records about)
for i in 1 2 3 4; do
  click $((left + i * 100 + 50)) "$top"
  sleep 1
  shot "$((i + 1))-${names[$i]}"
done

# A receiving task started with the start button: caption, colours and the
# locked settings follow the task state.
click $((left + 50)) "$top"
sleep 0.5
click $((left + 392 + 68)) $((top - 160 + 14 + 43))
sleep 2
shot 6-running

# The tray menu: a right click on the icon in Wine's tray window.
pointer 13 31
sleep 0.5
pointer 13 31 right
sleep 1
shot 7-tray-menu
pointer keys Escape
pointer 1000 740
sleep 0.5

# The diagnostics window: Shift+F9, then the access code. Without a window
# manager the keyboard follows the pointer, so it stays over the window.
click $((left + 4 * 100 + 50)) "$top"
sleep 0.5
click $((left + 20)) $((top + 60))
pointer $((left + 20)) $((top + 60))
pointer keys Shift+F9
sleep 1
shot 8-access-code
pointer 512 384
pointer keys 8 8 3 0 4 1 7 Return
sleep 1.5
pointer 1000 740
sleep 0.5
shot 9-viewlog

echo "screenshots in $shots ($(($(date +%s) - start)) s)"
ls "$shots"
