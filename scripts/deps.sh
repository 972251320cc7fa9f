# The Debian packages Velorin needs; sourced by the scripts.
# To build and run the program (scripts/run.sh):
VELORIN_RUN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libfontconfig-dev qt6-wayland
  fonts-dejavu-core qt6-translations-l10n
)
# To test it as well (scripts/test.sh): the second compiler and its sanitizers and
# fuzzer, the display servers, window manager and X tools of the end-to-end tests,
# the fonts the tests use, the packaging and licence checkers, the benchmarks' tools,
# and the locale sources the end-to-end tests compile their locales from.
VELORIN_TEST_PACKAGES=(
  clang libclang-rt-14-dev lld
  fonts-dejavu-extra fonts-urw-base35 fontconfig fonts-noto-core qt6ct
  xvfb xdotool xclip x11-utils x11-xserver-utils xauth faketime imagemagick weston openbox strace
  qt6-base-private-dev python3 python3-pyatspi at-spi2-core dbus-daemon dbus-bin
  desktop-file-utils appstream dpkg-dev file lintian reuse
  debhelper devscripts fakeroot git man-db
  acl valgrind time locales
  openssh-server openssh-client sshfs
  orca speech-dispatcher
)
VELORIN_PACKAGES=("${VELORIN_RUN_PACKAGES[@]}" "${VELORIN_TEST_PACKAGES[@]}")

# velorin_install_missing [run|test]: installs whatever of the packages for running
# (run) or for running and testing (test, the default) is missing, as root or
# through sudo.
velorin_install_missing() {
  local wanted=("${VELORIN_PACKAGES[@]}")
  [ "${1:-test}" != run ] || wanted=("${VELORIN_RUN_PACKAGES[@]}")
  local missing=()
  for package in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq &&
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
      apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
