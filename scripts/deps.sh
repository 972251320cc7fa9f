# The Debian packages Velorin needs to build, run and test; sourced by the scripts.
VELORIN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-urw-base35
  xvfb xdotool xclip x11-utils faketime imagemagick weston qt6-wayland openbox strace
  libxcb1-dev
  clang libclang-rt-14-dev
  valgrind time python3
  desktop-file-utils appstream dpkg-dev file xauth lintian reuse
  qt6-base-private-dev python3-pyatspi at-spi2-core dbus-daemon dbus-bin
  qt6ct fonts-noto-core
)

# Installs whatever of VELORIN_PACKAGES is missing (as root, or through sudo).
velorin_install_missing() {
  local missing=()
  for package in "${VELORIN_PACKAGES[@]}"; do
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
