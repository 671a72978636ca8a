#!/usr/bin/env bash
# Runs every test phase CI runs, one after the other: the native build and
# its tests, the tests under AddressSanitizer and UBSan, the Windows cross
# build with warnings as errors, and each Windows stage under Wine. Every
# phase runs even when an earlier one failed (a stage whose Windows build
# failed is reported as not run); each prints one line with its result and
# time, and the command fails at the end if any phase did not pass.
#
#   scripts/run-tests.sh [PHASE...]     e.g. scripts/run-tests.sh native wine-roundtrip
#
# Phases: deps, native, asan, windows, wine-<stage> (each tests/wine/<stage>),
# wine-roundtrip-loaded, wine-roundtrip-unreadable (QQ's input boxes cannot be read), windows-x86 (the
# 32-bit build), wine-install-x86 and wine-roundtrip-x86 (two stages against it; skipped, with the reason,
# where 32-bit Wine cannot run). The output of each phase goes to build/test-logs/<phase>.log; the end of a
# failed phase's log is shown.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
logs=$root/build/test-logs
mkdir -p "$logs"
jobs=$(nproc)
in_list() {  # in_list WORD LIST...
  local w=$1
  shift
  [[ " $* " == *" $w "* ]]
}

stages=()
for stage in tests/wine/*/run.sh; do
  [ -e "$stage" ] && stages+=("$(basename "$(dirname "$stage")")")
done
# The round trips that need a quiet machine come first, before the sanitizer
# and 32-bit builds start beside the other Wine stages; the loaded round trip
# last, on its own.
all_phases=(deps native windows)
[ -e tests/wine/roundtrip/run.sh ] && all_phases+=(wine-roundtrip wine-roundtrip-unreadable)
all_phases+=(asan windows-x86)
# The longest stages first, so that the short ones fill the end.
for s in install window crash kill; do in_list "$s" "${stages[@]}" && all_phases+=("wine-$s"); done
for s in "${stages[@]}"; do in_list "$s" roundtrip install window crash kill || all_phases+=("wine-$s"); done
[ -e tests/wine/roundtrip/run.sh ] && all_phases+=(wine-roundtrip-loaded)
all_phases+=(wine-install-x86 wine-roundtrip-x86)
if (($#)); then phases=("$@"); else phases=("${all_phases[@]}"); fi

# The Wine stages copy one template prefix (scripts/wine-lib.sh): the first
# stage of each run makes it anew.
export WINE_TEMPLATE_DIR=$root/build/wine-prefix
[[ " ${phases[*]}" != *" wine-"* ]] || rm -rf "$WINE_TEMPLATE_DIR"

# --- the phases ------------------------------------------------------------

phase_deps() {
  bash scripts/install-deps.sh
}

phase_native() {
  cmake --preset linux && cmake --build --preset linux -j "$jobs" || return 1
  # Demonstration scenarios must keep running end to end.
  local s scratch
  for s in scenarios/*.json; do
    [ -e "$s" ] || continue
    scratch=$(mktemp -d)
    build/linux/app/fetchora-sim "$s" --out "build/linux/$(basename "$s" .json).report.json" \
      --root "$scratch" >/dev/null || { rm -rf "$scratch"; echo "scenario $s failed"; return 1; }
    rm -rf "$scratch"
  done
  ctest --preset linux -j "$jobs"
}

# Only the test programs the sanitizer run executes (labels unit and sim).
phase_asan() {
  cmake --preset asan && cmake --build --preset asan -j "$jobs" --target fetchora_tests_unit fetchora_tests_sim &&
    ctest --preset asan -j "$jobs"
}

# The encrypted database library (kept in build/), then the program, its
# hook library and the stages' test programs.
phase_windows() {
  bash scripts/build-sqlcipher-mingw.sh && cmake --preset windows && cmake --build --preset windows -j "$jobs"
}

# The same for 32-bit Windows (its own SQLCipher and build folder).
phase_windows_x86() {
  bash scripts/build-sqlcipher-mingw.sh --arch x86 && cmake --preset windows-x86 &&
    cmake --build --preset windows-x86 -j "$jobs"
}

# WINE_STAGE_LIMIT bounds a stage that hangs; it leaves room for a stage
# that runs beside another on a busy machine (the install stage then takes
# half as long again as alone).
phase_wine() {  # phase_wine STAGE [VAR=VALUE...]
  local stage=$1
  shift
  env "$@" timeout --kill-after=20 "${WINE_STAGE_LIMIT:-600}" bash "tests/wine/$stage/run.sh" "${WINE_BUILD:-build/windows}"
}

# Why 32-bit Windows programs cannot run under Wine here; nothing when they can.
wine32_missing() {
  bash scripts/check-32bit-exec.sh || return 0
  [ -x /usr/lib/wine/wine ] || echo "32-bit Wine (wine32:i386) is not installed: bash scripts/install-deps.sh"
}

# --- running and reporting -------------------------------------------------

# What runs side by side (TEST_PHASES_SERIAL=1 runs every phase in the
# foreground, one after the other, e.g. to time one phase alone):
# - Phases that only compile and run native programs go to the background at
#   their turn, at the lowest priority, when later phases follow: the Wine
#   stages spend most of their time waiting on windows, and these phases take
#   the processor time the stages leave. A phase waits for the background
#   phases it depends on (wine-*-x86 for windows-x86).
# - The Wine stages run WINE_STAGES_PARALLEL (2) at a time: each has its own
#   scratch folder, prefix (a copy of the run's template) and Wine server,
#   X display, local ports and screenshot folder.
# - A stage of quiet_stages checks that every dialog of the round trip is
#   filled, which only a machine without builds promises: it starts once
#   every phase before it ended and runs alone.
# - A stage of alone_stages runs without another Wine stage beside it:
#   the loaded round trip loads the machine itself; the 32-bit install stage
#   makes its releases in the release build folder the 64-bit one uses.
background_phases=(asan windows-x86)
quiet_stages=(wine-roundtrip wine-roundtrip-unreadable wine-roundtrip-x86)
alone_stages=(wine-roundtrip-loaded wine-install-x86)
wine_parallel=${WINE_STAGES_PARALLEL:-2}

declare -A result seconds pid_of
run_phase() {
  local name=$1 start status
  start=$(date +%s)
  local build_phase=windows build_dir=build/windows why=
  if [[ $name == wine-*-x86 ]]; then
    build_phase=windows-x86 build_dir=build/windows-x86
    why=$(wine32_missing)
  fi
  if [ -n "$why" ]; then
    result[$name]="skipped: $why"
    seconds[$name]=0
    echo "$why" >"$logs/$name.log"
  elif [[ $name == wine-* ]] && [ -n "${result[$build_phase]:-}" ] && [[ ${result[$build_phase]} != passed ]]; then
    result[$name]="not run (Windows build failed)"
    seconds[$name]=0
  elif [[ $name == wine-* ]] && [ ! -e $build_dir/app/Fetchora.exe ]; then
    result[$name]="not run (no Windows build)"
    seconds[$name]=0
  else
    case $name in
      deps) phase_deps ;;
      native) phase_native ;;
      asan) phase_asan ;;
      windows) phase_windows ;;
      windows-x86) phase_windows_x86 ;;
      wine-install-x86) WINE_BUILD=build/windows-x86 phase_wine install ;;
      wine-roundtrip-x86) WINE_BUILD=build/windows-x86 phase_wine roundtrip ;;
      wine-roundtrip-loaded) phase_wine roundtrip LOADED=1 ;;
      wine-roundtrip-unreadable) phase_wine roundtrip BOX_UNREADABLE=1 ;;
      wine-*) phase_wine "${name#wine-}" ;;
      *) echo "no phase $name (phases: ${all_phases[*]})" && false ;;
    esac >"$logs/$name.log" 2>&1
    status=$?
    seconds[$name]=$(($(date +%s) - start))
    if ((status == 0)); then result[$name]=passed; else result[$name]="FAILED (exit $status)"; fi
  fi
  line "$name"
}

line() {
  printf '%-24s %-28s %5d s\n' "$1" "${result[$1]}" "${seconds[$1]}"
}

# run_in_background PHASE [NICE]: run_phase beside the phases that follow
# (with NICE, at that priority); its line and result come back through files
# in the log folder.
run_in_background() {
  local name=$1 nice=${2:-}
  rm -f "$logs/$name.status"
  (
    [ -z "$nice" ] || renice -n "$nice" -p "$BASHPID" >/dev/null
    run_phase "$name" >"$logs/$name.line"
    printf '%s\n%s\n' "${result[$name]}" "${seconds[$name]}" >"$logs/$name.status"
  ) &
  pid_of[$name]=$!
}
collect() {  # collect PHASE: waits for the background phase, prints its line
  local name=$1
  [ -n "${pid_of[$name]:-}" ] || return 0
  wait "${pid_of[$name]}"
  unset "pid_of[$name]"
  if [ -f "$logs/$name.status" ]; then
    { read -r "result[$name]"; read -r "seconds[$name]"; } <"$logs/$name.status"
  else
    result[$name]="FAILED (no result)" seconds[$name]=0
  fi
  rm -f "$logs/$name.status" "$logs/$name.line"
  line "$name"
}
# foreground_after I: a phase after the I-th one runs in the foreground.
foreground_after() {
  local q
  for q in "${phases[@]:$(($1 + 1))}"; do
    [[ " ${background_phases[*]} " == *" $q "* ]] || return 0
  done
  return 1
}
collect_finished() {
  local name
  for name in "${!pid_of[@]}"; do
    [ -f "$logs/$name.status" ] && collect "$name"
  done
  return 0
}
running_wine_stages() {
  local name n=0
  for name in "${!pid_of[@]}"; do [[ $name == wine-* ]] && n=$((n + 1)); done
  echo $n
}
# wait_for_wine_stages MAX: until fewer than MAX Wine stages run.
wait_for_wine_stages() {
  collect_finished
  while (($(running_wine_stages) >= $1)); do
    sleep 1
    collect_finished
  done
}

begin=$(date +%s)
echo "phase                    result                        time   (logs in build/test-logs/)"
for i in "${!phases[@]}"; do
  p=${phases[$i]}
  collect_finished
  [[ $p == wine-*-x86 ]] && collect windows-x86
  if [ -n "${TEST_PHASES_SERIAL:-}" ]; then
    run_phase "$p"
  elif in_list "$p" "${quiet_stages[@]}"; then
    for q in "${!pid_of[@]}"; do collect "$q"; done
    run_phase "$p"
  elif in_list "$p" "${alone_stages[@]}"; then
    wait_for_wine_stages 1
    run_phase "$p"
  elif [[ $p == wine-* ]]; then
    wait_for_wine_stages "$wine_parallel"
    run_in_background "$p"
  elif in_list "$p" "${background_phases[@]}" && foreground_after "$i"; then
    run_in_background "$p" 19
  else
    # A build in the foreground may replace what a running stage uses.
    wait_for_wine_stages 1
    run_phase "$p"
  fi
done
for p in "${!pid_of[@]}"; do collect "$p"; done

failed=()
for p in "${phases[@]}"; do
  [[ ${result[$p]} == passed || ${result[$p]} == skipped:* ]] || failed+=("$p")
done
for p in "${failed[@]}"; do
  [ -s "$logs/$p.log" ] || continue
  echo
  echo "--- end of $logs/$p.log"
  tail -n 40 "$logs/$p.log"
done
echo
echo "summary ($(($(date +%s) - begin)) s in all):"
for p in "${phases[@]}"; do line "$p"; done
if ((${#failed[@]})); then
  echo "not passed: ${failed[*]}"
  exit 1
fi
echo "every phase passed"
