#!/usr/bin/env bash
# wayland_size.sh VELORIN
#
# The window's size round-trips on Wayland, where Qt draws the window's frame
# itself: on a headless Weston of its own, Velorin is started, closed by SIGTERM
# (as a session's end closes it) once the compositor has configured its window,
# and started again, three times over, first with no settings file and then with a
# size from one. The size saved must be the size asked for every time, frame
# included, with no growth from run to run. Exits 77 (skipped) when Weston or Qt's
# Wayland platform is missing.
set -uo pipefail
velorin=$1
skip=77

command -v weston >/dev/null || { echo "SKIP: no weston"; exit $skip; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  { echo "SKIP: no Qt Wayland platform (qt6-wayland)"; exit $skip; }

scratch=$(mktemp -d)
chmod 700 "$scratch"
weston_pid=
cleanup() {
  [ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

XDG_RUNTIME_DIR=$scratch weston --backend=headless-backend.so --socket=velorin-test \
  --width=1024 --height=768 --idle-time=0 >"$scratch/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$scratch/velorin-test" ] && break
  sleep 0.1
done
[ -S "$scratch/velorin-test" ] || { echo "FAIL: weston did not start"; cat "$scratch/weston.log"; exit 1; }

faults=0
fault() { echo "FAIL: $*"; faults=$((faults + 1)); }
config=$scratch/config
mkdir -p "$config"

# One run: start, wait for the compositor's configure to be acknowledged (the
# window is on screen with its frame), let it settle, end it with SIGTERM.
run_once() {
  env -i PATH=/usr/bin:/bin HOME="$scratch" XDG_RUNTIME_DIR="$scratch" XDG_CONFIG_HOME="$config" \
    WAYLAND_DISPLAY=velorin-test QT_QPA_PLATFORM=wayland LC_ALL=C.UTF-8 WAYLAND_DEBUG=client \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$velorin" >"$scratch/out" 2>"$scratch/err" &
  local pid=$! waited=0
  until grep -q "ack_configure" "$scratch/err" 2>/dev/null; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -ge 300 ]; then
      fault "the window was never configured"
      grep -v '^\[' "$scratch/err" | tail -n 20
      kill "$pid" 2>/dev/null
      wait "$pid"
      return
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  sleep 1
  kill -TERM "$pid"
  wait "$pid"
  local status=$?
  [ "$status" -eq 0 ] || { fault "exit status $status"; grep -v '^\[' "$scratch/err" | tail -n 20; }
}

saved_size() {
  sed -n 's/^AnchoVentana=//p' "$config/Velorin.ini" | tr -d '\r'
  sed -n 's/^AltoVentana=//p' "$config/Velorin.ini" | tr -d '\r'
}

check_runs() { # EXPECTED_WIDTH EXPECTED_HEIGHT CASE
  for run in 1 2 3; do
    run_once
    local size
    size=$(saved_size | paste -sd x)
    [ "$size" = "$1x$2" ] || fault "$3, run $run: saved $size, wanted $1x$2"
  done
}

check_runs 482 399 "no settings file"
printf '[Opciones]\nAnchoVentana=700\nAltoVentana=500\n' >"$config/Velorin.ini"
check_runs 700 500 "a size from the file"

[ "$faults" -eq 0 ] && echo PASS
exit $((faults > 0))
