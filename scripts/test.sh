#!/usr/bin/env bash
# Installs what is missing, builds the program and every test under AddressSanitizer
# and UBSan and runs them, builds everything once more with Clang, and fuzzes the
# settings reader for a bounded time. Warnings are errors in every build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
velorin_install_missing
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELORIN_TESTS=OFF -DVELORIN_WERROR=ON >/dev/null
cmake --build build -j "$jobs" --target velorin
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELORIN_SANITIZE=ON -DVELORIN_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
# Everything, tests too, with Clang as well: its warnings are not GCC's. The tests
# run once, in build-asan.
cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
  -DVELORIN_WERROR=ON >/dev/null
cmake --build build-clang -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build-asan --output-on-failure -j "$jobs"
# The Release program, as the run command starts it, through real X input too: it
# is linked apart from the sanitized one.
status=0
python3 tests/e2e/e2e_test.py build/velorin || status=$?
[ "$status" = 0 ] || [ "$status" = 77 ] || exit "$status" # 77: skipped, no display tools
# Heard through Orca, as a blind user hears the program the run command starts.
status=0
python3 tests/e2e/orca_test.py build/velorin || status=$?
[ "$status" = 0 ] || [ "$status" = 77 ] || exit "$status"
# Many starts under a slowed window manager, as on a busy desktop.
status=0
python3 tests/e2e/openbox_test.py build/velorin --only starts --starts 20 || status=$?
[ "$status" = 0 ] || [ "$status" = 77 ] || exit "$status"
# The Debian package from a clean clone of the last commit: built (tests skipped,
# they ran above), linted, hardening-checked, installed, run and removed.
status=0
bash tests/install/check_package.sh . build-package || status=$?
[ "$status" = 0 ] || [ "$status" = 77 ] || exit "$status"
if [ -x tests/settings/run_fuzz.sh ]; then
  tests/settings/run_fuzz.sh
fi
