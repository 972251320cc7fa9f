#!/usr/bin/env bash
# Takes the README's picture of the main window: brings build/velorin up to date
# (or takes the program named by VELORIN_PROGRAM), runs it on an Xvfb display of
# its own on a fixed day (31 August 2015, through libfaketime) with scratch
# settings, the C locale and the tests' fonts, and saves the window to
# docs/screenshot.png (or the file named as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${1:-docs/screenshot.png}
source scripts/deps.sh
source scripts/xvfb.sh
velorin_install_missing
program=${VELORIN_PROGRAM:-}
if [ -z "$program" ]; then
  [ -f build/CMakeCache.txt ] ||
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORIN_TESTS=OFF >/dev/null
  cmake --build build --target velorin >/dev/null
  program=$root/build/velorin
fi

work=$(mktemp -d)
velorin_pid=
cleanup() {
  [ -z "$velorin_pid" ] || kill "$velorin_pid" 2>/dev/null || true
  velorin_stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
velorin_start_xvfb "$work"
mkdir -p "$work/config"

# The tests' fonts (tests/support/fonts.conf.in), not whatever this machine has.
sed "s|@VELORIN_FONT_CACHE@|$work/fontconfig-cache|" tests/support/fonts.conf.in >"$work/fonts.conf"
faketime=$(ls /usr/lib/*/faketime/libfaketime.so.1 | head -n1)
env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$work" XDG_CONFIG_HOME="$work/config" \
  XDG_RUNTIME_DIR="$work" LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=xcb \
  FONTCONFIG_FILE="$work/fonts.conf" \
  LD_PRELOAD="$faketime" \
  FAKETIME="@2015-08-31 10:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
  "$program" >"$work/output" 2>&1 &
velorin_pid=$!
window=$(timeout 30 xdotool search --sync --all --onlyvisible --pid "$velorin_pid" --name .)
window=${window%%$'\n'*}
# Let the first paint land.
sleep 1
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "$out: $(xdotool getwindowname "$window")"
