# Sourced by the scripts that need an X display of their own (the start-up
# benchmark, the screenshot, the end-to-end test).
#
# velorin_start_xvfb DIR: starts Xvfb on a free display (1024x768, 24 bits), sets
# DISPLAY and VELORIN_XVFB_PID, and returns once the server answers. DIR is a
# scratch directory for the display number. velorin_stop_xvfb ends that server.
velorin_start_xvfb() {
  local dir=$1
  rm -f "$dir/display"
  # -displayfd: the server picks a free display and writes its number once it listens.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
  VELORIN_XVFB_PID=$!
  local waited=0
  while [ ! -s "$dir/display" ]; do
    if ! kill -0 "$VELORIN_XVFB_PID" 2>/dev/null || [ "$waited" -ge 200 ]; then
      echo "Xvfb did not start:" >&2
      cat "$dir/xvfb.log" >&2
      return 1
    fi
    sleep 0.05
    waited=$((waited + 1))
  done
  DISPLAY=":$(head -n1 "$dir/display")"
  export DISPLAY
}

velorin_stop_xvfb() {
  if [ -n "${VELORIN_XVFB_PID:-}" ]; then
    kill "$VELORIN_XVFB_PID" 2>/dev/null || true
    wait "$VELORIN_XVFB_PID" 2>/dev/null || true
    VELORIN_XVFB_PID=
  fi
}
