#!/usr/bin/env bash
# Start-up benchmark: Velorin beside the floor (bench_floor, a bare Qt main window
# with a menu bar and a title) and gsimplecal (a GTK 3 calendar), one interleaved
# series on an Xvfb display and a D-Bus session of their own, as on a desktop.
# Each start is watched from the X server's side (watch_start.py): the window's map,
# its first drawing (X DAMAGE), the private dirty memory then, and the time from a
# close request (WM_DELETE_WINDOW) to the program's end. Prints, with the machine's
# load average before and after:
#
#   first paint    exec to first drawing, median           goal: velorin <= floor
#   close -> exit  close request to end, median            goal: velorin <= floor + 1 ms
#   instructions   callgrind, total Ir to the first paint  goal: velorin <= 1.05 x floor
#   private dirty  at the first paint, median, less the    goal: velorin <= floor
#                  backing store shared with the X server
#
# then runs the other benchmarks in the build (grid_bench, settings_bench,
# dialog_memory_bench) if built.
# Exits 1 when a goal is missed.
#
# Environment: VELORIN_BENCH_BUILD (build directory, default build, configured
# Release if new), VELORIN_BENCH_RUNS (watched starts of each program, default 21),
# VELORIN_BENCH_CALLGRIND_RUNS (default 3), VELORIN_BENCH_NO_BUILD=1 to use the
# build as it is, VELORIN_BENCH_VELORIN and VELORIN_BENCH_VELORIN_PROBED to measure
# another build (the program, and bench/velorin_startup with the first-paint probe,
# for the instructions).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ "${1:-}" != --in-session ]; then
  ROOT=$root
  source bench/prepare.sh
  targets=(velorin velorin_startup bench_floor)
  velorin_bench_build "${targets[@]}"
  build=$BUILD
  if [ "${VELORIN_BENCH_NO_BUILD:-0}" != 1 ]; then
    # The other calendar it is measured beside, for the benchmark only.
    if ! command -v gsimplecal >/dev/null; then
      sudo=()
      [ "$(id -u)" -eq 0 ] || sudo=(sudo)
      "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends gsimplecal
    fi
    for extra in grid_bench settings_bench dialog_memory_bench; do
      if cmake --build "$build" --target help | grep -q "^$extra:"; then
        cmake --build "$build" -j 2 --target "$extra" >/dev/null
      fi
    done
  fi
  VELORIN_BENCH_FLOOR=$build/bench/bench_floor
  VELORIN_BENCH_VELORIN=${VELORIN_BENCH_VELORIN:-$build/velorin}
  VELORIN_BENCH_VELORIN_PROBED=${VELORIN_BENCH_VELORIN_PROBED:-$build/bench/velorin_startup}
  VELORIN_BENCH_GSIMPLECAL=$(command -v gsimplecal || true)
  for program in "$VELORIN_BENCH_FLOOR" "$VELORIN_BENCH_VELORIN" "$VELORIN_BENCH_VELORIN_PROBED" \
    "$VELORIN_BENCH_GSIMPLECAL"; do
    [ -x "$program" ] || { echo "not built or installed: $program" >&2; exit 2; }
  done
  # A program just linked lies in dirty page-cache pages until written back, which
  # /proc counts as its private dirty memory: written out first.
  sync
  VELORIN_BENCH_WORK=$(mktemp -d)
  VELORIN_BENCH_DIR=$build/bench
  cleanup() {
    velorin_stop_xvfb
    rm -rf "$VELORIN_BENCH_WORK"
  }
  trap cleanup EXIT
  velorin_start_xvfb "$VELORIN_BENCH_WORK"
  export VELORIN_BENCH_FLOOR VELORIN_BENCH_VELORIN VELORIN_BENCH_VELORIN_PROBED \
    VELORIN_BENCH_GSIMPLECAL VELORIN_BENCH_WORK VELORIN_BENCH_DIR
  status=0
  # A session bus for all, as on a desktop: without one each Qt or GTK program
  # starts a bus of its own through X11 autolaunch (about 25 ms) and leaves it.
  dbus-run-session -- "$0" --in-session </dev/null 2> >(grep -v "fd limit" >&2) || status=$?
  exit "$status"
fi

# ---- inside the D-Bus session ----
work=$VELORIN_BENCH_WORK
runs=${VELORIN_BENCH_RUNS:-21}
callgrind_runs=${VELORIN_BENCH_CALLGRIND_RUNS:-3}
mkdir -p "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
watch=$root/bench/watch_start.py

# Each start has a home and settings folder of its own, as a first start on a
# desktop has; the font cache is shared, filled by the warm-up.
start_env() { # RUN: the environment of one start
  mkdir -p "$work/home/$1"
  env_vars=(env -i "PATH=/usr/bin:/bin" "DISPLAY=$DISPLAY" "HOME=$work/home/$1"
    "XDG_CONFIG_HOME=$work/home/$1/.config" "XDG_CACHE_HOME=$work/cache"
    "XDG_RUNTIME_DIR=$work/runtime" "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
    "LC_ALL=C.UTF-8")
}

declare -A command_of=(
  [floor]="$VELORIN_BENCH_FLOOR --stay"
  [velorin]="$VELORIN_BENCH_VELORIN"
  [gsimplecal]="$VELORIN_BENCH_GSIMPLECAL"
)
programs=(floor velorin gsimplecal)
run_number=0

watched() { # NAME FILE: one watched start, its line appended to FILE
  run_number=$((run_number + 1))
  start_env "$run_number"
  # shellcheck disable=SC2086 # the floor's command carries its argument
  if ! "${env_vars[@]}" python3 "$watch" ${command_of[$1]} >>"$2" 2>"$work/err"; then
    echo "watching $1 failed:" >&2
    cat "$work/err" >&2
    exit 2
  fi
  rm -rf "$work/home/$run_number"
}

# Total instructions of one run to the first paint under callgrind: the floor and
# Velorin end there by their probe; gsimplecal, which has none, is ended by SIGTERM
# from the watcher at its first drawing.
instructions() { # NAME
  run_number=$((run_number + 1))
  start_env "$run_number"
  local valgrind=(valgrind --tool=callgrind --callgrind-out-file=/dev/null)
  case $1 in
  floor) timeout 600 "${env_vars[@]}" VELORIN_BENCH_NO_MEMORY=1 "${valgrind[@]}" "$VELORIN_BENCH_FLOOR" ;;
  velorin) timeout 600 "${env_vars[@]}" VELORIN_BENCH_NO_MEMORY=1 "${valgrind[@]}" "$VELORIN_BENCH_VELORIN_PROBED" ;;
  gsimplecal) timeout 600 "${env_vars[@]}" VELORIN_WATCH_DEADLINE=590 python3 "$watch" --end-at-paint /usr/bin/valgrind \
    --tool=callgrind --callgrind-out-file=/dev/null "$VELORIN_BENCH_GSIMPLECAL" ;;
  esac >/dev/null 2>"$work/cg" || true
  rm -rf "$work/home/$run_number"
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/cg" | tail -n1
}

field() { sed -n "s/.*\<$1=\([0-9-]*\).*/\1/p"; } # FIELD: a value of the watcher's lines
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm-up: font caches, the page cache, the accessibility bus GTK starts.
for name in "${programs[@]}"; do
  watched "$name" "$work/warmup"
done

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "$runs watched starts of each, interleaved (display $DISPLAY)" >&2
for name in "${programs[@]}"; do : >"$work/$name.watch"; done
for ((i = 0; i < runs; i++)); do
  for name in "${programs[@]}"; do
    watched "$name" "$work/$name.watch"
  done
done
for name in "${programs[@]}"; do : >"$work/$name.ir"; done
for ((i = 0; i < callgrind_runs; i++)); do
  echo "callgrind run $((i + 1)) of $callgrind_runs" >&2
  for name in "${programs[@]}"; do
    instructions "$name" >>"$work/$name.ir"
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

declare -A figure
for name in "${programs[@]}"; do
  for key in map_us paint_us close_exit_us private_dirty_kib display_shared_kib peak_rss_kib; do
    figure[$name.$key]=$(field "$key" <"$work/$name.watch" | median)
  done
  figure[$name.ir]=$(median <"$work/$name.ir")
done
ir_spread=$(sort -n "$work/velorin.ir" | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.3f", (hi - lo) / lo * 100 }')

echo "load average (1, 5, 15 min): before $load_before, after $load_after; $(nproc) cores"
status=0
args=()
for name in "${programs[@]}"; do
  for key in map_us paint_us close_exit_us private_dirty_kib display_shared_kib peak_rss_kib ir; do
    args+=(-v "${name}_$key=${figure[$name.$key]}")
  done
done
awk "${args[@]}" -v spread="$ir_spread" '
  function verdict(ok) { if (!ok) failed = 1; return ok ? "ok" : "MISSED" }
  function ratio(a, b) { return b == 0 ? "       -" : sprintf("%8.3f", a / b) }
  function row(label, f, v, g, scale, format) {
    printf "%-28s " format " " format " %s " format " %s", label, f / scale, v / scale, ratio(v, f), g / scale, ratio(g, f)
  }
  BEGIN {
    printf "%-28s %10s %10s %8s %10s %8s  %s\n", "", "floor", "velorin", "ratio", "gsimplecal", "ratio", "goal"
    row("window mapped (ms)", floor_map_us, velorin_map_us, gsimplecal_map_us, 1e3, "%10.1f"); print ""
    row("first paint (ms)", floor_paint_us, velorin_paint_us, gsimplecal_paint_us, 1e3, "%10.1f")
    printf "  <= 1.00   %s\n", verdict(velorin_paint_us <= floor_paint_us)
    row("close -> exit (ms)", floor_close_exit_us, velorin_close_exit_us, gsimplecal_close_exit_us, 1e3, "%10.1f")
    printf "  <= +1 ms  %s\n", verdict(velorin_close_exit_us <= floor_close_exit_us + 1000)
    row("instructions (M Ir)", floor_ir, velorin_ir, gsimplecal_ir, 1e6, "%10.2f")
    printf "  <= 1.05   %s\n", verdict(velorin_ir <= 1.05 * floor_ir)
    row("private dirty (MiB)", floor_private_dirty_kib, velorin_private_dirty_kib, gsimplecal_private_dirty_kib, 1024, "%10.2f")
    printf "  <= 1.00   %s\n", verdict(velorin_private_dirty_kib <= floor_private_dirty_kib)
    row("  display-shared (MiB)", floor_display_shared_kib, velorin_display_shared_kib, gsimplecal_display_shared_kib, 1024, "%10.2f")
    print "  (backing store shared with the X server, not counted)"
    row("peak resident (MiB)", floor_peak_rss_kib, velorin_peak_rss_kib, gsimplecal_peak_rss_kib, 1024, "%10.1f"); print ""
    printf "(medians; instructions: velorin spread %s%%)\n", spread
    exit failed
  }' || status=1

for extra in grid_bench settings_bench dialog_memory_bench; do
  program=$(find "$VELORIN_BENCH_DIR" -maxdepth 1 -name "$extra" -type f -perm -u+x | head -n1)
  if [ -n "$program" ]; then
    echo
    echo "== $extra"
    start_env extra
    "${env_vars[@]}" QT_QPA_PLATFORM=offscreen "$program" || status=1
  fi
done
exit "$status"
