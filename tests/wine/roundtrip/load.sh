# A busy machine for the round trip: a CPU hog per core and a compile that
# runs over and over, each in a process group of its own, started and ended
# by their process ids. Source it from run.sh:
#
#   load_begin   # LOAD_PIDS holds the group leaders
#   ...
#   load_end     # ends every group that load_begin started

LOAD_PIDS=()

load_begin() {
  local root=$1 n i
  n=${LOAD_HOGS:-$(nproc)}
  LOAD_WORK=$(mktemp -d /tmp/fetchora-load.XXXXXX)
  for i in $(seq 1 "$n"); do
    setsid bash -c 'while :; do :; done' >/dev/null 2>&1 &
    LOAD_PIDS+=($!)
  done
  # A parallel build: the same translation unit compiled again and again.
  setsid bash -c 'while :; do c++ -O2 -std=c++20 -I"$1" -c "$1/platform/sim/kernel.cpp" -o "$2/kernel.o"; done' \
    load "$root" "$LOAD_WORK" >/dev/null 2>&1 &
  LOAD_PIDS+=($!)
  echo "machine loaded: $n CPU hogs and a compile loop (process groups ${LOAD_PIDS[*]})"
}

load_end() {
  local pid
  for pid in "${LOAD_PIDS[@]}"; do kill -TERM -- "-$pid" 2>/dev/null || true; done
  for pid in "${LOAD_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  LOAD_PIDS=()
  [ -n "${LOAD_WORK:-}" ] && rm -rf "$LOAD_WORK"
}
