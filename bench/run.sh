#!/usr/bin/env bash
# Start-up benchmark: Velorin beside the floor (bench_floor, a bare Qt main window
# with a menu bar and a title), on an Xvfb display of its own, from exec to the
# first paint of the main window. Prints both programs' figures and the ratios:
#
#   instructions  valgrind's callgrind, total Ir        goal: within 1.12 x floor
#   time          exec to first paint, median of runs   goal: within 1.10 x floor
#   resident      peak RSS from /usr/bin/time -v        goal: within 1.10 x floor
#   private dirty Private_Dirty at first paint,         goal: under 3.5 MiB
#                 less the backing store shared with the X server
#
# then runs the other benchmarks in the build (grid_bench, settings_bench) if built.
# Exits 1 when a goal is missed.
#
# Environment: VELORIN_BENCH_BUILD (build directory, default build, configured
# Release if new), VELORIN_BENCH_RUNS (timed runs of each program, default 21),
# VELORIN_BENCH_CALLGRIND_RUNS (default 3), VELORIN_BENCH_NO_BUILD=1 to use the
# build as it is, VELORIN_BENCH_VELORIN to measure another build of the program
# (one with the probe: bench/velorin_startup).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${VELORIN_BENCH_BUILD:-build}
case $build in
/*) ;;
*) build=$root/$build ;;
esac
runs=${VELORIN_BENCH_RUNS:-21}
callgrind_runs=${VELORIN_BENCH_CALLGRIND_RUNS:-3}

source scripts/deps.sh
source scripts/xvfb.sh
if [ "${VELORIN_BENCH_NO_BUILD:-0}" != 1 ]; then
  velorin_install_missing
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORIN_TESTS=OFF >/dev/null
  fi
  targets=(velorin_startup bench_floor)
  for extra in grid_bench settings_bench; do
    if cmake --build "$build" --target help | grep -q "^$extra:"; then
      targets+=("$extra")
    fi
  done
  cmake --build "$build" -j 2 --target "${targets[@]}" >/dev/null
fi
floor=$build/bench/bench_floor
velorin=${VELORIN_BENCH_VELORIN:-$build/bench/velorin_startup}
for program in "$floor" "$velorin"; do
  [ -x "$program" ] || { echo "not built: $program" >&2; exit 2; }
done

work=$(mktemp -d)
cleanup() {
  velorin_stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
velorin_start_xvfb "$work"
mkdir -p "$work/home" "$work/config" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"

# Both programs see the same environment: a scratch home and settings, the C
# locale.
bench_vars=("PATH=/usr/bin:/bin" "DISPLAY=$DISPLAY" "HOME=$work/home"
  "XDG_CONFIG_HOME=$work/config" "XDG_CACHE_HOME=$work/cache" "XDG_RUNTIME_DIR=$work/runtime"
  "LC_ALL=C.UTF-8" "QT_QPA_PLATFORM=xcb")
bench_env=(env -i "${bench_vars[@]}")

probe_field() { # FILE FIELD: a value of the probe's line
  sed -n "s/.*velorin-bench:.* $2=\([0-9-]*\).*/\1/p" "$1" | tail -n1
}

# Runs COMMAND, ending it if it has not ended after SECONDS (a program that never
# paints, or ignores the probe).
with_deadline() { # SECONDS COMMAND...
  "${@:2}" &
  local pid=$!
  (
    sleep "$1" &
    sleeper=$!
    trap 'kill "$sleeper" 2>/dev/null; exit 0' TERM
    wait "$sleeper"
    kill "$pid" 2>/dev/null
  ) &
  local watchdog=$!
  wait "$pid" || true
  kill "$watchdog" 2>/dev/null || true
}

# Runs in a subshell of its own (with_deadline's "&"): replaces it by PROGRAM with
# the bench environment, noting the time just before the exec. The environment is
# set here rather than through env(1), so that the clock starts at the program's
# own exec.
launch() { # PROGRAM
  for name in $(compgen -e); do unset "$name" 2>/dev/null || true; done
  export "${bench_vars[@]}"
  printf '%s\n' "${EPOCHREALTIME/./}" >"$work/start"
  exec "$1"
}

# One run to the first paint; appends "micros private_dirty_kib display_shared_kib"
# to FILE.
timed_run() { # PROGRAM FILE
  local out=$work/out
  : >"$work/start"
  with_deadline 60 launch "$1" >"$out" 2>"$work/err"
  local paint start
  paint=$(probe_field "$out" paint_us)
  start=$(cat "$work/start")
  if [ -z "$paint" ]; then
    echo "no first paint from $1:" >&2
    cat "$work/err" >&2
    exit 2
  fi
  echo "$((paint - start)) $(probe_field "$out" private_dirty_kib) $(probe_field "$out" display_shared_kib)" >>"$2"
}

# Peak RSS in KiB of one run, as /usr/bin/time -v reports it.
peak_rss() { # PROGRAM
  timeout 60 "${bench_env[@]}" /usr/bin/time -v -o "$work/time" "$1" >/dev/null 2>&1 || true
  sed -n 's/.*Maximum resident set size (kbytes): *//p' "$work/time"
}

# Total instructions of one run under callgrind, the probe's memory reading left out.
instructions() { # PROGRAM
  timeout 600 "${bench_env[@]}" VELORIN_BENCH_NO_MEMORY=1 valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>"$work/cg" >/dev/null || true
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/cg" | tail -n1
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm-up: font and shader caches, the page cache.
for program in "$floor" "$velorin"; do
  timed_run "$program" "$work/warmup"
done

echo "Start-up to first paint, $runs timed runs of each, alternating (display $DISPLAY)" >&2
: >"$work/floor.times"
: >"$work/velorin.times"
: >"$work/floor.rss"
: >"$work/velorin.rss"
for ((i = 0; i < runs; i++)); do
  timed_run "$floor" "$work/floor.times"
  timed_run "$velorin" "$work/velorin.times"
  peak_rss "$floor" >>"$work/floor.rss"
  peak_rss "$velorin" >>"$work/velorin.rss"
done
: >"$work/floor.ir"
: >"$work/velorin.ir"
for ((i = 0; i < callgrind_runs; i++)); do
  echo "callgrind run $((i + 1)) of $callgrind_runs" >&2
  instructions "$floor" >>"$work/floor.ir"
  instructions "$velorin" >>"$work/velorin.ir"
done

floor_us=$(cut -d' ' -f1 "$work/floor.times" | median)
velorin_us=$(cut -d' ' -f1 "$work/velorin.times" | median)
floor_dirty=$(cut -d' ' -f2 "$work/floor.times" | median)
velorin_dirty=$(cut -d' ' -f2 "$work/velorin.times" | median)
floor_shared=$(cut -d' ' -f3 "$work/floor.times" | median)
velorin_shared=$(cut -d' ' -f3 "$work/velorin.times" | median)
floor_rss=$(median <"$work/floor.rss")
velorin_rss=$(median <"$work/velorin.rss")
floor_ir=$(median <"$work/floor.ir")
velorin_ir=$(median <"$work/velorin.ir")
ir_spread=$(sort -n "$work/velorin.ir" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.3f", (hi - lo) / lo * 100 }')

status=0
awk -v fi="$floor_ir" -v vi="$velorin_ir" -v ft="$floor_us" -v vt="$velorin_us" \
  -v fr="$floor_rss" -v vr="$velorin_rss" -v fd="$floor_dirty" -v vd="$velorin_dirty" \
  -v fs="$floor_shared" -v vs="$velorin_shared" -v spread="$ir_spread" '
  function verdict(ok) { if (!ok) failed = 1; return ok ? "ok" : "MISSED" }
  BEGIN {
    printf "%-26s %12s %12s %8s  %s\n", "", "floor", "velorin", "ratio", "goal"
    r = vi / fi; printf "%-26s %12.2f %12.2f %8.3f  <= 1.12  %s\n", "instructions (M Ir)", fi / 1e6, vi / 1e6, r, verdict(r <= 1.12)
    r = vt / ft; printf "%-26s %12.1f %12.1f %8.3f  <= 1.10  %s\n", "time to first paint (ms)", ft / 1e3, vt / 1e3, r, verdict(r <= 1.10)
    r = vr / fr; printf "%-26s %12.1f %12.1f %8.3f  <= 1.10  %s\n", "peak resident (MiB)", fr / 1024, vr / 1024, r, verdict(r <= 1.10)
    r = vd / fd; printf "%-26s %12.2f %12.2f %8.3f  < 3.5 MiB  %s\n", "private dirty (MiB)", fd / 1024, vd / 1024, r, verdict(vd / 1024 < 3.5)
    printf "%-26s %12.2f %12.2f            (backing store shared with the X server, not counted)\n", "  display-shared (MiB)", fs / 1024, vs / 1024
    printf "(instructions: median of runs, spread %s%%; time and memory: medians)\n", spread
    exit failed
  }' || status=1

for extra in grid_bench settings_bench dialog_memory_bench; do
  program=$(find "$build/bench" -maxdepth 1 -name "$extra" -type f -perm -u+x | head -n1)
  if [ -n "$program" ]; then
    echo
    echo "== $extra"
    "${bench_env[@]}" QT_QPA_PLATFORM=offscreen "$program" || status=1
  fi
done
exit "$status"
