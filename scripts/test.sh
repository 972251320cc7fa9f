#!/usr/bin/env bash
# Installs what is missing, then builds and checks everything, warnings as errors in
# both compilers. Two builds, side by side from the start:
#   GCC builds the Debian package of the tree as it stands (dpkg-buildpackage, the
#     packager's flags, DEB_CXXFLAGS_APPEND=-Werror); its program then runs through
#     real X input (tests/e2e/e2e_test.py), is heard through Orca (orca_test.py)
#     and starts 20 + 20 times under a slowed Openbox, while the package is linted,
#     installed, run and removed (tests/install/check_package.sh);
#   Clang builds everything, tests, benchmarks and the fuzz target included, under
#     AddressSanitizer and UBSan (build-asan/), one source at a time where GCC's
#     build took them in batches, and ctest runs every test there.
#     Tests start as soon as what they need is built: those that need only the
#     program (label "program") once it is linked, the longest ones (label "long")
#     once they are, the rest at the end;
#   libFuzzer fuzzes the settings reader for FUZZ_SECONDS (60) once its target is
#     built, while the tests compile.
# What mostly waits (real windows, the fuzzer's one core) runs beside what computes,
# and before it: the builds run at a lower priority (nice), so that a window's
# events and the fuzzer's minute are not starved by the compilers.
# One line a stage as it ends, with the time since the start; the logs are in
# build-asan/logs. Ends with a summary and a last line "N passed, N failed"; the
# status is 0 only if every stage passed.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
source scripts/deps.sh
started=$SECONDS

say() { printf '[%2d:%02d] %s\n' $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60)) "$*"; }

velorin_install_missing test || { say "packages: FAILED"; echo "0 passed, 1 failed"; exit 1; }
say "packages: ready"

jobs=$(nproc)
logs=$root/build-asan/logs
# build-asan is Clang's; a folder left by an older script with another compiler goes.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
mkdir -p "$logs"
rm -f "$logs/results"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# A stage's end, recorded in $logs/results as "NAME PASSED FAILED SKIPPED SUMMARY"
# (ctest's tests count one by one), and its line printed at once: stages end in
# background processes too.
record() { # NAME STATUS SECONDS
  local name=$1 status=$2 took=$3 log=$logs/$1.log
  local cpu=""
  [ -s "$logs/$name.cpu" ] && cpu=$(awk 'END { printf ", %d s of processor", $1 + $2 }' "$logs/$name.cpu")
  if [ "${name#ctest}" != "$name" ]; then
    local total
    total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -n1)
    if [ -z "$total" ]; then
      echo "$name 0 1 0 $name (FAILED: ctest ran nothing)" >>"$logs/results"
      say "$name: FAILED in $took s: ctest ran nothing; log: $log"
      tail -n 30 "$log" | sed 's/^/    /'
      return
    fi
    local failures skips
    failures=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$log" | tail -n1)
    skips=$(grep -c '(Skipped)$' "$log")
    local good=$((total - failures - skips))
    echo "$name $good $failures $skips $name ($good of $total passed)" >>"$logs/results"
    if [ "$status" = 0 ]; then
      say "$name: $total tests passed in $took s$cpu$([ "$skips" = 0 ] || echo ", $skips skipped")"
    else
      say "$name: $failures of $total tests FAILED in $took s$cpu; log: $log"
      sed -n '/The following tests FAILED/,$p' "$log" | sed 's/^/    /'
    fi
  elif [ "$status" = 0 ]; then
    echo "$name 1 0 0 $name" >>"$logs/results"
    say "$name: passed in $took s$cpu"
  elif [ "$status" = 77 ]; then
    echo "$name 0 0 1 $name (skipped)" >>"$logs/results"
    say "$name: skipped$cpu"
  else
    echo "$name 0 1 0 $name (FAILED)" >>"$logs/results"
    say "$name: FAILED in $took s$cpu; log: $log"
    tail -n 30 "$log" | sed 's/^/    /'
  fi
}

# run NAME COMMAND...: a stage in the foreground, timed; its status is returned.
run() {
  local name=$1 status=0 begun=$SECONDS
  shift
  rm -f "$logs/$name.cpu"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%U %S' -o "$logs/$name.cpu" bash -c '"$@"' bash "$@" >"$logs/$name.log" 2>&1 || status=$?
  else
    "$@" >"$logs/$name.log" 2>&1 || status=$?
  fi
  record "$name" "$status" $((SECONDS - begun))
  return "$status"
}
# start NAME COMMAND...: the same in the background; the end waits for all.
start() { run "$@" & }

configure() {
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DVELORIN_SANITIZE=ON -DVELORIN_FUZZ=ON -DVELORIN_WERROR=ON -DVELORIN_UNITY=OFF -DVELORIN_CCACHE=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only" -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
}
# GCC's chain: the package, then what runs on its program and the package's checks.
gcc_chain() {
  run gcc-package nice -n 10 env DEB_CXXFLAGS_APPEND=-Werror bash tests/install/check_package.sh build . build-package ||
    return
  local program=$root/build-package/root/usr/bin/velorin
  start release-e2e python3 tests/e2e/e2e_test.py "$program"
  start release-orca python3 tests/e2e/orca_test.py "$program"
  start release-starts python3 tests/e2e/openbox_test.py "$program" --only starts --starts 20
  start package-check bash tests/install/check_package.sh check . build-package
  wait
}
export -f configure # run starts it in a shell of its own

run configure configure || { echo "0 passed, 1 failed"; exit 1; }
gcc_chain &

# Clang: the program first, then the longest tests, then the rest; each group's
# tests start as soon as it is built, while the next compiles.
ctest_run() { # NAME CTEST-ARGUMENTS...
  local name=$1
  shift
  start "$name" env VELORIN_TEST_RUN="$name" ctest --test-dir build-asan -j "$((jobs + 1))" --output-on-failure "$@"
}
if run clang-program nice -n 10 cmake --build build-asan -j "$jobs" --target velorin; then
  ctest_run ctest-program -L program
fi
# The longest tests (their executables are named as the tests are) and the fuzzer's
# minute, beside the rest of the build.
long=$(ctest --test-dir build-asan -N -L long | sed -n 's/^ *Test *#[0-9]*: //p')
if run clang-long nice -n 10 cmake --build build-asan -j "$jobs" --target fuzz_profile $long; then
  ctest_run ctest-long -L long
  start fuzz env VELORIN_FUZZ_BUILD="$root/build-asan" FUZZ_BUILT=1 tests/settings/run_fuzz.sh
fi
if run clang-build nice -n 10 cmake --build build-asan -j "$jobs"; then
  ctest_run ctest -LE 'program|long'
fi
wait

passed=0 failed=0 skipped=0 ran=()
while read -r name good bad skips what; do
  passed=$((passed + good)) failed=$((failed + bad)) skipped=$((skipped + skips)) ran+=("$what")
done <"$logs/results"
say "ran: $(printf '%s, ' "${ran[@]}" | sed 's/, $//')"
[ "$skipped" = 0 ] || say "$skipped skipped: a tool they need is missing"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
