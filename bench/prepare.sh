# Sourced by the start-up benchmarks (run.sh, a11y_startup.sh) from the source
# tree's top, with ROOT set to it.
#
# velorin_bench_build TARGET...: sets BUILD to the build directory
# (VELORIN_BENCH_BUILD, default build, under ROOT unless absolute) and, unless
# VELORIN_BENCH_NO_BUILD=1, installs what is missing, configures the build
# (Release) if it is new and builds the targets.
source scripts/deps.sh
source scripts/xvfb.sh

velorin_bench_build() {
  BUILD=${VELORIN_BENCH_BUILD:-build}
  case $BUILD in
  /*) ;;
  *) BUILD=$ROOT/$BUILD ;;
  esac
  [ "${VELORIN_BENCH_NO_BUILD:-0}" != 1 ] || return 0
  velorin_install_missing
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORIN_TESTS=OFF >/dev/null
  fi
  cmake --build "$BUILD" -j 2 --target "$@" >/dev/null
}
