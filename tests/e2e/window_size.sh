#!/usr/bin/env bash
# window_size.sh VELORIN wayland|x11
#
# The window's outer size, frame included, round-trips through the settings file
# where a frame is drawn around the window: on Wayland (a headless Weston of its
# own), where Qt draws the frame itself once the window is shown, and on X11 (Xvfb)
# under a reparenting window manager (Openbox), whose frame comes later still.
# Velorin is started, closed by SIGTERM (as a session's end closes it) once its
# window is on screen, and started again, three times over, first with no settings
# file and then with a size from one. The size saved must be the size asked for
# every time, with no growth from run to run. Exits 77 (skipped) when the display
# server, the window manager or Qt's Wayland platform is missing.
set -uo pipefail
velorin=$1 mode=$2
skip=77
cd "$(dirname "$0")/../.."

scratch=$(mktemp -d)
chmod 700 "$scratch"
server_pid=
cleanup() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null
  ! declare -F velorin_stop_xvfb >/dev/null || velorin_stop_xvfb
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# True as soon as COMMAND succeeds, polled for up to ten seconds.
within_10s() { # COMMAND...
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

case $mode in
wayland)
  command -v weston >/dev/null || { echo "SKIP: no weston"; exit $skip; }
  ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "SKIP: no Qt Wayland platform (qt6-wayland)"; exit $skip; }
  XDG_RUNTIME_DIR=$scratch weston --backend=headless-backend.so --socket=velorin-test \
    --width=1024 --height=768 --idle-time=0 >"$scratch/weston.log" 2>&1 &
  server_pid=$!
  within_10s test -S "$scratch/velorin-test" ||
    { echo "FAIL: weston did not start"; cat "$scratch/weston.log"; exit 1; }
  display=(WAYLAND_DISPLAY=velorin-test QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client)
  ;;
x11)
  for tool in Xvfb openbox xprop xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit $skip; }
  done
  source scripts/xvfb.sh
  velorin_start_xvfb "$scratch" || exit 1
  openbox >"$scratch/openbox.log" 2>&1 &
  server_pid=$!
  # The window manager is running once it names itself on the root window.
  wm_named() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
  within_10s wm_named || { echo "FAIL: openbox did not start"; cat "$scratch/openbox.log"; exit 1; }
  # It names itself early in its start, and can lose a window mapped before it has
  # finished starting: it has once it frames one, a probe window of our own.
  xmessage -timeout 20 -name velorin-probe probe >/dev/null 2>&1 &
  probe_pid=$!
  probe_framed() {
    local window
    window=$(xdotool search --onlyvisible --classname velorin-probe 2>/dev/null | head -n1)
    [ -n "$window" ] && xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =
  }
  within_10s probe_framed || { echo "FAIL: openbox frames no window"; cat "$scratch/openbox.log"; exit 1; }
  kill "$probe_pid" 2>/dev/null
  wait "$probe_pid" 2>/dev/null
  display=(DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb)
  ;;
*)
  echo "usage: window_size.sh VELORIN wayland|x11" >&2
  exit 2
  ;;
esac

faults=0
fault() { echo "FAIL: $*"; faults=$((faults + 1)); }
config=$scratch/config
mkdir -p "$config"

# On screen with its frame: the compositor's configure acknowledged (Wayland), or
# the window manager's frame extents set on the window (X11).
framed() { # PID
  if [ "$mode" = wayland ]; then
    grep -q "ack_configure" "$scratch/err" 2>/dev/null
  else
    local window
    window=$(xdotool search --onlyvisible --pid "$1" --name . 2>/dev/null | head -n1)
    [ -n "$window" ] && xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =
  fi
}

# One run: start, wait for the window to be framed, let it settle, end it with SIGTERM.
run_once() {
  env -i PATH=/usr/bin:/bin HOME="$scratch" XDG_RUNTIME_DIR="$scratch" XDG_CONFIG_HOME="$config" \
    "${display[@]}" LC_ALL=C.UTF-8 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$velorin" >"$scratch/out" 2>"$scratch/err" &
  local pid=$! waited=0
  until framed "$pid"; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$waited" -ge 300 ]; then
      fault "the window was never framed"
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
