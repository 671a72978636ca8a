# Shared helpers for the stages that run the Windows build under Wine.
# Source it from a stage script:
#
#   . "$root/scripts/wine-lib.sh"
#   wine_begin            # Xvfb on a free display, a fresh zh_CN prefix (a copy of the template)
#   ...                   # wine "$WINE_WORK/prog.exe" &, pointer, keys, shot
#   (wine_end runs on exit: the programs, the Wine server and Xvfb end by id)
#
# Variables after wine_begin: WINE_WORK (scratch folder, removed at the end
# unless KEEP_PREFIX is set), WINEPREFIX, DISPLAY, WINE_APPDATA (the Linux
# path of the user's roaming application data), WINE_APPDATA_WIN (the same
# as Windows sees it), WINE_SHOTS (where shot writes its PNG files).

WINE_PIDS=()
WINE_XVFB_PID=

wine_begin() {
  local name=${1:-wine}
  WINE_WORK=$(mktemp -d "/tmp/fetchora-$name.XXXXXX")
  WINE_SHOTS=${WINE_SHOTS:-$(pwd)/build/wine-shots/$name}
  mkdir -p "$WINE_SHOTS"
  rm -f "$WINE_SHOTS"/*.png
  export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
  export WINEPREFIX=$WINE_WORK/prefix WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
  trap wine_end EXIT
  wine_loader_check
  local n
  # A free display; another stage that starts at the same moment may take
  # the same one, and then this Xvfb ends at once: another is tried.
  for _ in 1 2 3 4 5 6 7 8; do
    n=$((90 + RANDOM % 400))
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    export DISPLAY=:$n
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    WINE_XVFB_PID=$!
    sleep 1
    kill -0 "$WINE_XVFB_PID" 2>/dev/null && break
    WINE_XVFB_PID=
  done
  [ -n "$WINE_XVFB_PID" ] || { echo "wine_begin: no Xvfb display could be started" >&2; return 1; }
  wine_prefix_from_template || return 1
  WINE_APPDATA=$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming
  WINE_APPDATA_WIN='C:\users\'"$(whoami)"'\AppData\Roaming'
  mkdir -p "$WINE_APPDATA"
}

# The stage's prefix is a copy of a template prefix (wineboot takes about
# 12 s, a copy a second or two): WINE_TEMPLATE_DIR, by default
# build/wine-prefix, which scripts/run-tests.sh and scripts/run-wine-tests.sh
# empty at the start of each run. The first stage that finds no template, or
# one made by another Wine, for another user or by another recipe, makes it;
# a lock keeps the stages that start at the same time from making it twice or
# copying it half made.
wine_prefix_from_template() {
  local dir=${WINE_TEMPLATE_DIR:-$(pwd)/build/wine-prefix} stamp
  stamp=$(wine_template_stamp)
  mkdir -p "$dir"
  (
    flock 9
    if [ "$(cat "$dir/stamp" 2>/dev/null)" != "$stamp" ]; then
      rm -rf "$dir/prefix" "$dir/stamp"
      WINEPREFIX=$dir/prefix wine_template_make || exit 1
      echo "$stamp" >"$dir/stamp"
    fi
    cp -a "$dir/prefix" "$WINEPREFIX"
  ) 9>"$dir/lock" || return 1
  # The copy keeps the template's access times, older than the copy itself,
  # so the first look into a folder updates them; a Windows program that
  # meets a folder twice while that happens takes it for two folders (the
  # folder dialog did not find its start folder). One look at every folder
  # settles them, as wineboot's own run did in a prefix it made.
  find "$WINEPREFIX" -type d >/dev/null
}

# What a template must match: Wine's version and files (wine.inf is what a
# prefix update follows), the loader the stages take, the user and home the
# prefix's folders are made for, and the recipe below.
wine_template_stamp() {
  wine --version 2>&1
  stat -Lc '%n %s %Y' /usr/share/wine/wine.inf /usr/lib/wine/wine64 /usr/lib/wine/wine 2>/dev/null
  echo "loader ${WINE_LOADER_FORCED:-default} user $(whoami) home $HOME arch ${WINEARCH:-} locale $LANG"
  declare -f wine_template_make | md5sum
}

# Makes the prefix WINEPREFIX, zh_CN, on the stage's display; its Wine server
# has ended when it returns.
wine_template_make() {
  # wineboot's status says nothing: without 32-bit Wine it ends non-zero (no
  # syswow64) after making a good 64-bit prefix. The prefix tells, once the
  # server has written it out.
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  [ -e "$WINEPREFIX/system.reg" ] || { echo "wine_begin: wineboot made no prefix on $DISPLAY" >&2; return 1; }
  # No window manager: Wine manages its windows itself (dialogs close at once).
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver -w
  # The name of the Wine server's folder: each copy makes its own.
  rm -f "$WINEPREFIX/wineserver"
}

# Debian's `wine` script takes the 32-bit loader whenever wine32 is
# installed, also where the kernel runs no 32-bit program (exec fails with
# "Exec format error"): there the stage's `wine` (and the Wine tools that
# start through `wine-stable`) is the 64-bit loader, by name.
wine_loader_check() {
  [ -e /usr/lib/wine/wine ] && [ -x /usr/lib/wine/wine64 ] || return 0
  /usr/lib/wine/wine --version >/dev/null 2>&1 && return 0
  mkdir -p "$WINE_WORK/bin"
  local tool
  for tool in wine wine-stable; do
    printf '#!/bin/sh\nWINELOADER=/usr/lib/wine/wine64 exec /usr/lib/wine/wine64 "$@"\n' >"$WINE_WORK/bin/$tool"
    chmod +x "$WINE_WORK/bin/$tool"
  done
  export PATH="$WINE_WORK/bin:$PATH"
  WINE_LOADER_FORCED=wine64
}

# Starts a Windows program in the background and remembers its id.
#   wine_run LOG PROGRAM [ARGS...]
wine_run() {
  local log=$1
  shift
  wine "$@" >"$log" 2>&1 &
  WINE_PIDS+=($!)
}

wine_end() {
  local pid
  for pid in "${WINE_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  [ -n "$WINE_XVFB_PID" ] && kill "$WINE_XVFB_PID" 2>/dev/null || true
  [ -n "${KEEP_PREFIX:-}" ] || rm -rf "${WINE_WORK:-/nonexistent}"
}

shot() { import -window root "$WINE_SHOTS/$1.png"; }

# The architecture of a Windows build folder, x64 or x86, as the machine
# field of its test client's PE header says.   windows_build_arch BUILD_DIR
windows_build_arch() {
  local exe=$1/tests/wine/roundtrip/fakeqq.exe pe machine
  pe=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
  machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$exe" | tr -d ' ')
  if [ "$machine" = 014c ]; then echo x86; else echo x64; fi
}

# Synthetic pointer and keys through the X server's XTEST extension.
#   pointer X Y [click|right]      pointer keys Shift+F9 8 8 Return
pointer() {
  python3 - "$@" <<'PY'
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

click() {
  pointer "$1" "$2" click
  sleep 0.3
  pointer 1000 740
}

# Waits up to SECONDS for a file to exist.   wait_for_file PATH SECONDS
wait_for_file() {
  local i
  for i in $(seq 1 $(($2 * 4))); do
    [ -e "$1" ] && return 0
    sleep 0.25
  done
  return 1
}
