#!/usr/bin/env bash
# Start-up with accessibility on beside the same program with it off: Velorin to
# its first paint (the probe of startup_probe.h), on an Xvfb display and a D-Bus
# session of their own in which the AT-SPI accessibility bus runs. "On" is
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, as with a screen reader running: Qt's AT-SPI
# bridge connects to the accessibility bus and registers the application; "off"
# is the same session without the variable. Prints
#
#   instructions  valgrind's callgrind, total Ir to the first paint, median
#                                                          goal: on within 1.15 x off
#   time          exec to first paint, median of runs      (shown, no goal)
#   settled run   callgrind, total Ir of a run of VELORIN_BENCH_SETTLE_SECONDS
#                 (default 20) ended by SIGTERM: Qt joins the accessibility bus
#                 and registers the application after the first paint (shown)
#
# and exits 1 when the goal is missed.
#
# Environment: VELORIN_BENCH_BUILD (build directory, default build, configured
# Release if new), VELORIN_BENCH_RUNS (timed runs of each, default 21),
# VELORIN_BENCH_CALLGRIND_RUNS (default 3), VELORIN_BENCH_NO_BUILD=1 to use the
# build as it is, VELORIN_BENCH_VELORIN to measure another build of the program
# with the probe (bench/velorin_startup), and VELORIN_BENCH_SETTLED the same
# program without it (velorin) for the settled runs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ "${1:-}" != --in-session ]; then
  ROOT=$root
  source bench/prepare.sh
  velorin_bench_build velorin velorin_startup
  build=$BUILD
  VELORIN_BENCH_PROGRAM=${VELORIN_BENCH_VELORIN:-$build/bench/velorin_startup}
  VELORIN_BENCH_SETTLED=${VELORIN_BENCH_SETTLED:-$build/velorin}
  for program in "$VELORIN_BENCH_PROGRAM" "$VELORIN_BENCH_SETTLED"; do
    [ -x "$program" ] || { echo "not built: $program" >&2; exit 2; }
  done
  VELORIN_BENCH_WORK=$(mktemp -d)
  cleanup() {
    velorin_stop_xvfb
    rm -rf "$VELORIN_BENCH_WORK"
  }
  trap cleanup EXIT
  velorin_start_xvfb "$VELORIN_BENCH_WORK"
  export VELORIN_BENCH_PROGRAM VELORIN_BENCH_SETTLED VELORIN_BENCH_WORK
  status=0
  dbus-run-session -- "$0" --in-session </dev/null || status=$?
  exit "$status"
fi

# ---- inside the D-Bus session ----
work=$VELORIN_BENCH_WORK
velorin=$VELORIN_BENCH_PROGRAM
settled_program=$VELORIN_BENCH_SETTLED
runs=${VELORIN_BENCH_RUNS:-21}
callgrind_runs=${VELORIN_BENCH_CALLGRIND_RUNS:-3}
mkdir -p "$work/home" "$work/config" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"

launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || { echo "at-spi-bus-launcher (at-spi2-core) is not installed" >&2; exit 2; }
# A child of this script, so that the bus ends with the benchmark.
XDG_RUNTIME_DIR=$work/runtime "$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=$!

stop_tree() { # PID: its descendants first, children before parents, then PID
  local child
  for child in $(pgrep -P "$1" || true); do
    stop_tree "$child"
  done
  kill "$1" 2>/dev/null || true
  sleep 0.1
}
trap 'stop_tree "$launcher_pid"; wait "$launcher_pid" 2>/dev/null || true' EXIT

name_owned() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true
}
for ((i = 0; i < 200; i++)); do
  name_owned && break
  sleep 0.05
done
name_owned || { echo "the accessibility bus did not start:" >&2; cat "$work/launcher.log" >&2; exit 2; }

vars=("PATH=/usr/bin:/bin" "DISPLAY=$DISPLAY" "HOME=$work/home"
  "XDG_CONFIG_HOME=$work/config" "XDG_CACHE_HOME=$work/cache" "XDG_RUNTIME_DIR=$work/runtime"
  "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
  "LC_ALL=C.UTF-8" "QT_QPA_PLATFORM=xcb")
env_off=(env -i "${vars[@]}")
env_on=(env -i "${vars[@]}" "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")

probe_field() { # FILE FIELD
  sed -n "s/.*velorin-bench:.* $2=\([0-9-]*\).*/\1/p" "$1" | tail -n1
}

timed_run() { # off|on FILE: appends microseconds from exec to first paint
  local -n environment=env_$1
  local start paint
  start=${EPOCHREALTIME/./}
  timeout 60 "${environment[@]}" "$velorin" >"$work/out" 2>"$work/err" || true
  paint=$(probe_field "$work/out" paint_us)
  if [ -z "$paint" ]; then
    echo "no first paint with accessibility $1:" >&2
    cat "$work/err" >&2
    exit 2
  fi
  echo "$((paint - start))" >>"$2"
}

instructions() { # off|on
  local -n environment=env_$1
  timeout 600 "${environment[@]}" VELORIN_BENCH_NO_MEMORY=1 valgrind --tool=callgrind --callgrind-out-file=/dev/null "$velorin" \
    2>"$work/cg" >/dev/null || true
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/cg" | tail -n1
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm-up: font cache, page cache, and the registry daemon started by the first "on".
timed_run on "$work/warmup"
timed_run off "$work/warmup"

echo "Start-up to first paint, accessibility off and on, $runs timed runs of each (display $DISPLAY)" >&2
: >"$work/off.times"
: >"$work/on.times"
for ((i = 0; i < runs; i++)); do
  timed_run off "$work/off.times"
  timed_run on "$work/on.times"
done
: >"$work/off.ir"
: >"$work/on.ir"
for ((i = 0; i < callgrind_runs; i++)); do
  echo "callgrind run $((i + 1)) of $callgrind_runs" >&2
  instructions off >>"$work/off.ir"
  instructions on >>"$work/on.ir"
done

# A whole run under callgrind, the probe off, closed by SIGTERM as a session's end
# closes it; the settings it writes go to the scratch directory.
settled() { # off|on
  local -n environment=env_$1
  local seconds=${VELORIN_BENCH_SETTLE_SECONDS:-20}
  timeout -s TERM "$seconds" "${environment[@]}" \
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$settled_program" 2>"$work/cg" >/dev/null || true
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$work/cg" | tail -n1
}
echo "settled runs" >&2
settled_off=$(settled off)
settled_on=$(settled on)

awk -v fi="$(median <"$work/off.ir")" -v vi="$(median <"$work/on.ir")" \
  -v ft="$(median <"$work/off.times")" -v vt="$(median <"$work/on.times")" \
  -v fs="$settled_off" -v vs="$settled_on" '
  BEGIN {
    printf "%-26s %12s %12s %8s  %s\n", "", "a11y off", "a11y on", "ratio", "goal"
    r = vi / fi; ok = r <= 1.15
    printf "%-26s %12.2f %12.2f %8.3f  <= 1.15  %s\n", "instructions (M Ir)", fi / 1e6, vi / 1e6, r, ok ? "ok" : "MISSED"
    printf "%-26s %12.1f %12.1f %8.3f\n", "time to first paint (ms)", ft / 1e3, vt / 1e3, vt / ft
    printf "%-26s %12.2f %12.2f %8.3f\n", "settled run (M Ir)", fs / 1e6, vs / 1e6, vs / fs
    exit !ok
  }'
