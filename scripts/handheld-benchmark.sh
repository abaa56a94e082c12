#!/usr/bin/env bash
# The handheld builds' start-up, memory and idle figures, each beside its floor in the same run:
# a bare SDL2 program of ours that shows a 240 x 320 software window surface (handheld_floor).
#
#   bash scripts/handheld-benchmark.sh [build folder] [runs]
#
# For each program: the time from exec to its first frame on the screen (median of the runs,
# after one warm-up), its peak resident memory, and, after it has shown a still screen for three
# seconds, the CPU time and the wake-ups (context switches of all its threads) over ten seconds.
# Without a display it runs itself under xvfb-run. Goals: start-up at most 1.25 x the floor, at
# most 20 MB, at most 1 % of a core and 2 wake-ups a second.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${2:-7}

if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build" "$runs"
fi

floor="$build/tests/benchmarks/handheld_floor"
for p in "$floor" "$build/game/tvn-wm5sp" "$build/game/tvn-ppc"; do
  [[ -x "$p" ]] || { echo "missing $p: build first (cmake --build $build)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=x11 TVN_BACKEND=sdl TVN_SCALE=1

# A program folder of its own for each game build: its executable beside the shipped data.
prepare() {
  local name=$1 dir="$work/$1"
  mkdir -p "$dir"
  ln "$build/game/$name" "$dir/$name" 2>/dev/null || cp "$build/game/$name" "$dir/$name"
  for entry in data/*; do ln -s "$PWD/$entry" "$dir/$(basename "$entry")"; done
  echo "$dir/$name"
}

now_ns() { date +%s%N; }

# Starts the program and waits for its first frame: prints its pid, then the microseconds it took.
launch() {
  local exe=$1 mark=$2
  rm -f "$mark"
  local started
  started=$(now_ns)
  (cd "$(dirname "$exe")" && TVN_FIRST_FRAME_FILE="$mark" TVN_INSTANCE_SCOPE="bench-$$-$RANDOM" exec "$exe" \
    > /dev/null 2>&1) &
  local pid=$!
  for _ in $(seq 1 1000); do
    [[ -s "$mark" ]] && break
    sleep 0.01
  done
  [[ -s "$mark" ]] || { kill "$pid" 2>/dev/null; echo "$exe showed no frame" >&2; exit 1; }
  local shown
  shown=$(cat "$mark")
  echo "$pid"
  echo $(( (shown - started) / 1000 ))
}

stop() {
  kill -TERM "$1" 2>/dev/null || true
  for _ in $(seq 1 300); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.01; done
  kill -KILL "$1" 2>/dev/null || true
}

switches() {
  local total=0 n
  for status in /proc/"$1"/task/*/status; do
    n=$(awk '/ctxt_switches/ {s += $2} END {print s}' "$status" 2>/dev/null || echo 0)
    total=$((total + n))
  done
  echo "$total"
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# Start-up: the programs take turns, so that whatever else the machine does falls on all alike.
start_times() {
  local i label pid out
  for i in $(seq 0 "$runs"); do
    for label in "${labels[@]}"; do
      out=$(launch "${exes[$label]}" "$work/mark")
      pid=$(echo "$out" | sed -n 1p)
      (( i > 0 )) && echo "$(echo "$out" | sed -n 2p)" >> "$work/start-$label"
      stop "$pid"; wait "$pid" 2>/dev/null || true
    done
  done
}

# Memory and the still screen: three seconds after the first frame, ten seconds of watching.
idle_figures() {
  local label=$1 out pid s0 c0 s1 c1 hwm hz
  out=$(launch "${exes[$label]}" "$work/mark")
  pid=$(echo "$out" | sed -n 1p)
  sleep 3
  s0=$(switches "$pid"); c0=$(cpu_ticks "$pid")
  sleep 10
  s1=$(switches "$pid"); c1=$(cpu_ticks "$pid")
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  stop "$pid"; wait "$pid" 2>/dev/null || true
  hz=$(getconf CLK_TCK)
  awk -v l="$label" -v us="$(median < "$work/start-$label")" -v kb="$hwm" -v ds="$((s1 - s0))" -v dc="$((c1 - c0))" \
    -v hz="$hz" 'BEGIN { printf "%-10s first frame %6.1f ms   peak %5.1f MB   idle %4.2f %% of a core, %4.1f wake-ups/s\n",
                         l, us / 1000, kb / 1024, 100 * dc / hz / 10, ds / 10 }'
}

declare -A exes=([floor]="$floor" [tvn-wm5sp]="$(prepare tvn-wm5sp)" [tvn-ppc]="$(prepare tvn-ppc)")
labels=(floor tvn-wm5sp tvn-ppc)
echo "$(nproc) cores, median of $runs starts each after a warm-up, SDL video driver $SDL_VIDEODRIVER, scale 1"
start_times
for label in "${labels[@]}"; do idle_figures "$label"; done
floor_us=$(median < "$work/start-floor")
for b in tvn-wm5sp tvn-ppc; do
  awk -v b="$b" -v f="$floor_us" -v s="$(median < "$work/start-$b")" \
    'BEGIN { printf "%-10s start-up %.2f x the floor (goal at most 1.25)\n", b, s / f }'
done
