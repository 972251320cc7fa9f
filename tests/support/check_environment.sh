#!/usr/bin/env bash
# The environment ctest gives every test (test_setup.cmake): whatever session
# ctest was started from (a qt6ct theme, a scale factor, a display, another locale),
# a test sees none of it. Names its faults.
set -uo pipefail
faults=0
fault() { echo "FAIL: $*"; faults=$((faults + 1)); }

for name in QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_FONT_DPI DISPLAY WAYLAND_DISPLAY \
  DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP LANGUAGE LC_TIME LD_PRELOAD; do
  [ -z "${!name+set}" ] || fault "$name is set: ${!name}"
done
[ "${QT_QPA_PLATFORM:-}" = offscreen ] || fault "QT_QPA_PLATFORM is '${QT_QPA_PLATFORM:-}'"
[ "${LC_ALL:-}" = C.UTF-8 ] && [ "${LANG:-}" = C.UTF-8 ] || fault "the locale is LANG=${LANG:-} LC_ALL=${LC_ALL:-}"
[ "${TZ:-}" = UTC ] || fault "TZ is '${TZ:-}'"

# A HOME and XDG folders of the test's own, empty, the runtime folder private.
homes=$1
for name in HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR; do
  dir=${!name:-}
  case $dir in
  "$homes/check_environment/"*) ;;
  *) fault "$name is '$dir', not in $homes/check_environment" ;;
  esac
  [ -d "$dir" ] && [ -z "$(ls -A "$dir")" ] || fault "$name ($dir) is not an empty folder"
done
[ "$(stat -c %a "${XDG_RUNTIME_DIR:-/}")" = 700 ] || fault "XDG_RUNTIME_DIR is not private"
# Left behind for the next run, which must find it gone.
touch "$XDG_CONFIG_HOME/left-behind"

# The project's fonts: only the packages scripts/deps.sh installs.
case ${FONTCONFIG_FILE:-} in
*/tests/support/fonts.conf) ;;
*) fault "FONTCONFIG_FILE is '${FONTCONFIG_FILE:-}'" ;;
esac
if command -v fc-list >/dev/null; then
  others=$(fc-list : file | grep -v -e /truetype/dejavu/ -e /urw-base35/)
  [ -z "$others" ] || fault "fonts from outside the project's packages: $(echo "$others" | head -n 3)"
  [ "$(fc-match -f '%{family[0]}' sans-serif)" = "DejaVu Sans" ] || fault "sans-serif is $(fc-match sans-serif)"
fi

[ "$faults" -eq 0 ] && echo PASS
exit $((faults > 0))
